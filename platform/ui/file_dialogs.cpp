/*
 * Swaps the toolkit's translator when the language changes and prepares file dialogs before they
 * are shown. At most one translator is installed by this code, held in a function-local static.
 * Column widths cannot be set in advance, so an event filter on the dialog sets them at its show
 * event.
 */
#include "platform/ui/file_dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTreeView>
#include <memory>

#include "platform/ui/dark_palette.h"

namespace plat {

namespace {

std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Sizes the detail view's columns once the dialog has built its widgets (at its first
// show): the name takes the room that the others leave.
class ColumnSizer final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // Looks up Qt's detail view by its object name; if the dialog has no such child,
            // nothing is changed.
            if (auto* view = watched->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                QHeaderView* header = view->header();
                const QFontMetrics fm(view->font());
                // With the last section stretching as well, column 0 would not get all the spare
                // room.
                header->setStretchLastSection(false);
                header->setSectionResizeMode(0, QHeaderView::Stretch);
                const int size = fm.horizontalAdvance(QStringLiteral("000,0 KiB")) + 24;
                const int date = fm.horizontalAdvance(QStringLiteral("00.00.0000 00:00")) + 24;
                // Columns 1 and 3 are made wide enough for a sample size and date plus 24 pixels,
                // and never narrower than they were. The counts guard against a model with fewer
                // columns.
                if (header->count() > 1)
                    header->resizeSection(1, std::max(header->sectionSize(1), size));
                if (header->count() > 3)
                    header->resizeSection(3, std::max(header->sectionSize(3), date));
            }
        }
        // The event is only observed; returning true would keep the show event from the dialog.
        return false;
    }
};

}  // namespace

bool LoadToolkitTranslations(const QString& code) {
    auto& installed = Installed();
    // The old translator goes first, so the built-in English texts also apply when the new file
    // fails to load.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // Qt's source texts are English, so "en" and variants such as "en_GB" need no file.
    if (code.isEmpty() || code.startsWith(QLatin1String("en")))
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + code,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // installTranslator does not take ownership; the static keeps the object alive while Qt uses
    // it.
    installed = std::move(translator);
    return true;
}

void PrepareFileDialog(QFileDialog& dialog) {
    ApplyDarkSkinPalette(&dialog);
    dialog.resize(760, 480);
    dialog.setViewMode(QFileDialog::Detail);
    // The dialog is the filter's parent and deletes it.
    dialog.installEventFilter(new ColumnSizer(&dialog));
}

}  // namespace plat
