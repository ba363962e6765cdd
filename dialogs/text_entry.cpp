// TFormEdit::ExecuteText: the text-entry dialog on its page (text_entry_page.h), which
// gives a button a program to launch or a text to type.
#include <QApplication>

#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "dialogs/setting_dialog.h"
#include "dialogs/text_entry_page.h"
#include "host/host_services.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

int TFormEdit::ExecuteText(const QString& skinFile, const QString* nameText,
                           const QString& valueText, const QString& title, const QString& hint,
                           const QString& hint1) {
    if (loop_)
        return 2;
    if (!OpenFrame(skinFile,
                   [this](TSkin* page, TSkinButton* control) { SkinClick(page, control); }))
        return 2;
    PlaceModalPage(page_);

    TextEntryPage page(page_, TntEditName, TntEditExeName);
    edits_ = &page;
    const bool valuePlaced = page.Setup(nameText, valueText, title, hint, hint1);
    qApp->installEventFilter(this);
    RunModalWindow(this, page_, loop_, [&] {
        DebugLog(QStringLiteral("[Edit] shown %1 at %2,%3").arg(skinFile).arg(x()).arg(y()));
        QLineEdit* first = TntEditName->isVisible() ? TntEditName : TntEditExeName;
        if (valuePlaced || first->isVisible()) {
            first->setFocus();
            first->selectAll();
        }
    });
    qApp->removeEventFilter(this);
    edits_ = nullptr;
    return CloseFrame();
}
