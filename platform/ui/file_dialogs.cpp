#include "platform/ui/file_dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QTreeView>
#include <QWindow>

#include "platform/ui/dark_palette.h"
#include "platform/ui/event_pump.h"

namespace plat {

namespace {

constexpr const char* kTranslatorName = "harrow-toolkit-translations";
constexpr uint32_t kActivationWaitMs = 500;

// Popups opened from the dialog (the file name completer, which has no parent) outlive
// its hiding: they are windows of their own. One still open when the owner gets the focus
// back makes the toolkit ignore that focus change, and the owner stays inactive, deaf to
// the skin's clicks. The dialog was modal, so every popup open now is one of its own.
void CloseLeftoverPopups() {
    for (int n = 0; n < 16; ++n) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            return;
        popup->hide();
    }
}

// Sizes the detail view's columns once the dialog has built its widgets (at its first
// show): the name takes the room that the others leave. Closes the dialog's popups when
// it hides.
class DialogWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            CloseLeftoverPopups();
        } else if (event->type() == QEvent::Show) {
            if (auto* view = watched->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                QHeaderView* header = view->header();
                const QFontMetrics fm(view->font());
                header->setStretchLastSection(false);
                header->setSectionResizeMode(0, QHeaderView::Stretch);
                const int size = fm.horizontalAdvance(QStringLiteral("000,0 KiB")) + 24;
                const int date = fm.horizontalAdvance(QStringLiteral("00.00.0000 00:00")) + 24;
                if (header->count() > 1)
                    header->resizeSection(1, std::max(header->sectionSize(1), size));
                if (header->count() > 3)
                    header->resizeSection(3, std::max(header->sectionSize(3), date));
            }
        }
        return false;
    }
};

void Activate(QWidget* owner) {
    if (owner == nullptr || !owner->isVisible() || owner->isMinimized())
        return;
    owner->activateWindow();
    if (QWindow* handle = owner->windowHandle())
        handle->requestActivate();
    // Offscreen and some Wayland compositors never report a window active.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        WaitUntil([owner] { return IsTerminating() || owner->isActiveWindow(); },
                  kActivationWaitMs);
}

}  // namespace

bool LoadToolkitTranslations(const QString& code, QObject* owner) {
    if (owner == nullptr)
        owner = QCoreApplication::instance();
    if (owner == nullptr)
        return false;
    // A translator removes itself from the application when it is destroyed.
    delete owner->findChild<QTranslator*>(QLatin1String(kTranslatorName),
                                          Qt::FindDirectChildrenOnly);
    if (code.isEmpty() || code.startsWith(QLatin1String("en")))
        return true;
    auto* translator = new QTranslator(owner);
    translator->setObjectName(QLatin1String(kTranslatorName));
    if (!translator->load(QStringLiteral("qtbase_") + code,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void PrepareFileDialog(QFileDialog& dialog) {
    ApplyDarkSkinPalette(&dialog);
    dialog.resize(760, 480);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.installEventFilter(new DialogWatcher(&dialog));
}

QStringList RunFileDialog(QFileDialog& dialog) {
    // Over an open modal window the dialog belongs to that one. It is modal to the window
    // it opens over and the windows under that, not to the whole program, so that the
    // tray icon (and its "Exit") stays reachable.
    QWidget* over = QApplication::activeModalWidget();
    if (over == nullptr && dialog.parentWidget() != nullptr)
        over = dialog.parentWidget()->window();
    const QPointer<QWidget> owner = over != nullptr ? over : QApplication::activeWindow();
    if (over != nullptr && over != &dialog) {
        dialog.winId();
        over->winId();
        if (dialog.windowHandle() != nullptr)
            dialog.windowHandle()->setTransientParent(over->windowHandle());
        dialog.setWindowModality(Qt::WindowModal);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    CloseLeftoverPopups();
    Activate(owner);
    return accepted ? dialog.selectedFiles() : QStringList();
}

}  // namespace plat
