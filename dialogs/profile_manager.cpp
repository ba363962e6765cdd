// TFormEdit::ExecuteProfiles: the game-profile manager on its page (profile_manager_page.h),
// where the five profiles get their names and the programs that switch to them when they
// start.
#include <QApplication>
#include <algorithm>

#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "dialogs/profile_manager_page.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "host/shell_hook.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

// Runs the manager modally on a copy of the table. Ending with Ok writes the copy back; ending
// with Cancel keeps in the caller's table only what Apply or an import put there during the run.
int TFormEdit::ExecuteProfiles(const QString& skinFile, ProfileNameTable& table, int left, int top,
                               int right, int bottom) {
    // A call made while another dialog of this window runs is refused before it touches the page
    // and edits they share.
    if (loop_)
        return 2;
    SetDialogOpen(true);
    SetShellHook(false, false);
    HideChildControls(this);
    FreePage();
    // Cancelled is the result unless Finish says otherwise.
    result_ = 2;
    page_ = CreateSkinPage(
        GetSkinPath(), skinFile, this, Image1,
        [this](TSkin* page, TSkinButton* control) { SkinClick(page, control); }, 0, 0, 0, 0);
    if (page_ == nullptr) {
        SetShellHook(true, false);
        SetDialogOpen(false);
        return 2;
    }
    ProfileNameTable working = table;
    // Store and Press index the arrays with this value unchecked, so it is brought into range
    // here: with five profiles a 7 becomes 4 and a -1 becomes 0.
    working.currentProfile = std::clamp(working.currentProfile, 0, ProfileNameTable::kProfiles - 1);
    PlaceModalPage(page_, QRect(left, top, right - left, bottom - top));
    ProfileManagerPage page(page_, TntEditName, TntEditExeName, working, table,
                            GetProfileManagerHost());
    profiles_ = &page;
    edits_ = &page;
    page.Setup();
    qApp->installEventFilter(this);
    RunModalWindow(this, page_, loop_, [&] {
        DebugLog(QStringLiteral("[Edit] shown %1 at %2,%3").arg(skinFile).arg(x()).arg(y()));
        if (TntEditName->isVisible()) {
            TntEditName->setFocus();
            TntEditName->selectAll();
        }
    });
    // page is a local object, so the filter and both pointers to it must go before the function
    // returns.
    qApp->removeEventFilter(this);
    profiles_ = nullptr;
    edits_ = nullptr;
    if (result_ == 1)
        table = working;
    HideChildControls(this);
    FreePage();
    SetShellHook(true, false);
    SetDialogOpen(false);
    if (auto* owner = dynamic_cast<QWidget*>(GetHostWindow()); owner && owner->isVisible())
        owner->activateWindow();
    return result_;
}
