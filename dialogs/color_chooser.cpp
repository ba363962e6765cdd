// TFormEdit::ExecuteColor: the colour chooser that device pages open for a lighting
// colour, with the user colours of "customDefineColor.txt".
#include <memory>

#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "core/color_choice.h"
#include "core/language_rows.h"
#include "core/user_colors.h"
#include "device/device_base.h"
#include "dialogs/color_page.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "platform/system/atomic_file.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {
using core::kRowCancel;
using core::kRowColorTitle;
using core::kRowOk;
// Far more than sixteen lines; a larger file is not ours and counts as missing.
constexpr std::size_t kUserColorFileMax = 64 * 1024;

// Ok and Cancel share this one style, so a change here alters both; only the control name and the
// language row differ.
void SetButton(TSkin* page, const char* name, int row) {
    SetCaptionFourColors(page, QLatin1String(name), GetLanguageText(row), 0, 11, 0x808080, 0xC0C0C0,
                         0xFFFFFF, 0x4B4B4B, fsBold, false, false, false, SkinRect{});
}
}  // namespace

// Blocks until the modal loop ends, after which the caller reads result_. The page must be fully
// set up first. ExecuteColor and ExecuteLightSync both run through here.
void TFormEdit::RunColorPage(const QString& skinFile) {
    PlaceModalPage(page_);
    RunModalWindow(this, page_, loop_, [&] {
        DebugLog(QStringLiteral("[Edit] shown %1 at %2,%3").arg(skinFile).arg(x()).arg(y()));
    });
    HideChildControls(this);
}

// Edits a copy of the choice and writes *choice only when result_ is 1. Returns 2 without showing
// anything when a dialog is already running, choice is null or the frame cannot be opened.
int TFormEdit::ExecuteColor(TClassDevice* device, const QString& skinFile,
                            core::ColorChoice* choice, const std::filesystem::path& userColorFile) {
    if (loop_ || choice == nullptr)
        return 2;
    // The colour controls get each click first and SkinClick takes what they refuse. The null test
    // is needed because the handler is installed before the ColorPage exists.
    if (!OpenFrame(skinFile, [this](TSkin* page, TSkinButton* control) {
            if (colors_ == nullptr || !colors_->Click(control))
                SkinClick(page, control);
        }))
        return 2;
    auto colors = std::make_unique<ColorPage>(page_, this);
    // colors_ only borrows the page for the click handler; the unique_ptr owns it.
    colors_ = colors.get();
    // The table must be filled before SelectUserSlotOfColor searches it below.
    colors->users.Load(plat::ReadTextFile(userColorFile, kUserColorFileMax));
    colors->choice = *choice;
    colors->OnPreview = [device, c = colors.get()] {
        if (device == nullptr)
            return;
        // PreviewColor takes a non-const pointer, so it gets a copy and cannot alter the choice
        // being edited.
        core::ColorChoice shown = c->choice;
        device->PreviewColor(&shown);
    };
    SetCaptionUniform(page_, QStringLiteral("Caption Title"), GetLanguageText(kRowColorTitle), 0,
                      16, 0xFFFFFF, fsBold, true, true, false, SkinRect{});
    SetButton(page_, "Ok", kRowOk);
    SetButton(page_, "Cancel", kRowCancel);
    colors->Setup();
    colors->SelectUserSlotOfColor();
    colors->Refresh(true);
    // The opening colour goes to the device at once, before the user has touched anything.
    colors->OnPreview();

    RunColorPage(skinFile);

    // A drag in the last moments may have left a tick pending. Nothing is lost by stopping it,
    // since FieldChanged already put the colour into choice.
    colors->PreviewTimer().stop();
    if (result_ == 1) {
        // A file that cannot be written keeps its old content; the choice still counts.
        if (!plat::WriteFileAtomic(userColorFile, colors->users.Text()))
            DebugLog(QStringLiteral("[Edit] user colours not saved"));
        *choice = colors->choice;
    } else if (device != nullptr) {
        // *choice still holds the colour from before the dialog, so previewing it puts the device
        // back.
        core::ColorChoice unchanged = *choice;
        device->PreviewColor(&unchanged);
    }
    colors->users.Clear();
    // Cleared before the object goes, so a late click finds null and not a deleted page.
    colors_ = nullptr;
    colors.reset();
    return CloseFrame();
}

// Returns true only on Ok; otherwise *rgb and *extra keep their values. The top byte is dropped
// both ways, so 0xFF102030 is edited as 0x102030.
bool TFormEdit::ChooseColorDialog(int* rgb, int mode, unsigned char* extra) {
    if (rgb == nullptr)
        return false;
    core::ColorChoice choice;
    choice.customMode = 1;
    choice.color = static_cast<uint32_t>(*rgb) & 0xFFFFFF;
    choice.callerMode = mode;
    if (extra != nullptr) {
        // A non-null extra is what turns on the off slot. Any nonzero value counts as off chosen:
        // 5 comes in as 1, and Ok without a change hands back 1.
        choice.hasOffSlot = 1;
        choice.offChosen = *extra != 0 ? 1 : 0;
    }
    const int result = ExecuteColor(GetCurrentDevice(), QStringLiteral("skin_color_choice.ini"),
                                    &choice, GetConfigPath() / core::kUserColorFileName);
    if (result != 1)
        return false;
    *rgb = static_cast<int>(choice.color & 0xFFFFFF);
    if (extra != nullptr)
        *extra = choice.offChosen;
    return true;
}
