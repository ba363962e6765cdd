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

// With a null nameText the name edit is not placed, and the dialog asks for the value alone.
int TFormEdit::ExecuteText(const QString& skinFile, const QString* nameText,
                           const QString& valueText, const QString& title, const QString& hint,
                           const QString& hint1) {
    if (loop_)
        return 2;
    SetDialogOpen(true);
    HideChildControls(this);
    FreePage();
    // Stands as the result if the loop ends without Finish.
    result_ = 2;
    page_ = CreateSkinPage(
        GetSkinPath(), skinFile, this, Image1,
        [this](TSkin* page, TSkinButton* control) { SkinClick(page, control); }, 0, 0, 0, 0);
    // Nothing but the dialog flag has to be undone here, as the event filter is not installed yet.
    if (page_ == nullptr) {
        SetDialogOpen(false);
        return 2;
    }
    PlaceModalPage(page_);

    TextEntryPage page(page_, TntEditName, TntEditExeName);
    edits_ = &page;
    const bool valuePlaced = page.Setup(nameText, valueText, title, hint, hint1);
    qApp->installEventFilter(this);
    RunModalWindow(this, page_, loop_, [&] {
        DebugLog(QStringLiteral("[Edit] shown %1 at %2,%3").arg(skinFile).arg(x()).arg(y()));
        // The name edit comes first when it is shown. Selecting its whole text lets typing replace
        // it.
        QLineEdit* first = TntEditName->isVisible() ? TntEditName : TntEditExeName;
        // The second test covers a skin with a place for the name but none for the value.
        if (valuePlaced || first->isVisible()) {
            first->setFocus();
            first->selectAll();
        }
    });
    // The filter goes before edits_ is cleared and the page freed, so no event reaches a page that
    // is being taken down.
    qApp->removeEventFilter(this);
    edits_ = nullptr;
    HideChildControls(this);
    FreePage();
    SetDialogOpen(false);
    // Without a window manager nothing is active once a modal window goes.
    if (auto* owner = dynamic_cast<QWidget*>(GetHostWindow()); owner && owner->isVisible())
        owner->activateWindow();
    return result_;
}
