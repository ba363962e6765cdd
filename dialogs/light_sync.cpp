// TFormEdit::ExecuteLightSync: the light-sync dialog on its page (light_sync_page.h).
// Every change goes to the devices at once; "Cancel" sends them back to the stored
// settings.
#include <algorithm>

#include "controls/host_controls.h"
#include "core/language_rows.h"
#include "core/light_sync_data.h"
#include "dialogs/light_sync_page.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "skin/skin.h"

namespace {
using core::kRowCancel;
using core::kRowLightSyncTitle;
using core::kRowSave;

void SetButton(TSkin* page, const char* name, int row) {
    SetCaptionFourColors(page, QLatin1String(name), GetLanguageText(row), 0, 11, 0x808080, 0xC0C0C0,
                         0xFFFFFF, 0x4B4B4B, fsBold, false, false, false, SkinRect{});
}
}  // namespace

// May be called at any time; without an open light-sync dialog it does nothing.
void TFormEdit::SetLightSyncDevices(int availableMask, bool send) {
    if (lightSync_ != nullptr)
        lightSync_->SetDevices(availableMask, send);
}

// Reads settings at the start and writes them back only when result_ is 1. Returns 2 if a dialog
// is already running or the page cannot be made.
int TFormEdit::ExecuteLightSync(const QString& skinFile, std::span<uint8_t, 50> settings) {
    if (loop_)
        return 2;
    SetDialogOpen(true);
    HideChildControls(this);
    FreePage();
    // Preset to 2, so a dialog that ends without setting a result counts as cancelled.
    result_ = 2;
    page_ = CreateSkinPage(
        GetSkinPath(), skinFile, this, Image1,
        [this](TSkin* page, TSkinButton* control) {
            // The page is created before lightSync_ is set, so the handler must cope with null.
            if (lightSync_ == nullptr || !lightSync_->Click(control))
                SkinClick(page, control);
        },
        0, 0, 0, 0);
    if (page_ == nullptr) {
        // Takes back the SetDialogOpen(true) above; otherwise the flag would stay set with no
        // dialog shown.
        SetDialogOpen(false);
        return 2;
    }
    LightSyncPage page(
        page_, this,
        core::LightSyncSettings::Decode(settings.first<core::LightSyncSettings::kSize>()),
        [this](const core::LightSyncSettings& s, int deviceBit) {
            // The -1 or single bit number chosen by the page is passed through unchanged.
            if (SendLightSync)
                SendLightSync(&s, 0, 1, deviceBit);
        });
    // Both pointers lead into a local object, so they must be cleared before this function
    // returns.
    lightSync_ = &page;
    colors_ = &page.Colors();
    SetCaptionUniform(page_, QStringLiteral("Caption Title"), GetLanguageText(kRowLightSyncTitle),
                      0, 16, 0xFFFFFF, fsBold, true, true, false, SkinRect{});
    SetButton(page_, "Ok", kRowSave);
    SetButton(page_, "Cancel", kRowCancel);
    page.Setup();
    // Comes after Setup, which makes the device icons. Without a mask callback no device counts as
    // available, and false keeps this call from sending.
    page.SetDevices(LightSyncDeviceMask ? LightSyncDeviceMask() : 0, false);

    RunColorPage(skinFile);

    // A tick left from a drag must not send a dropped colour after a cancel.
    page.Colors().PreviewTimer().stop();
    if (result_ == 1) {
        const auto bytes = page.Settings().Encode();
        // Only the encoded bytes are replaced; any beyond them in the span keep their values.
        std::copy(bytes.begin(), bytes.end(), settings.begin());
    } else if (SendLightSync) {
        // Back to the stored settings.
        SendLightSync(nullptr, 0, 1, -1);
    }
    colors_ = nullptr;
    lightSync_ = nullptr;
    FreePage();
    SetDialogOpen(false);
    if (auto* owner = dynamic_cast<QWidget*>(GetHostWindow()); owner && owner->isVisible())
        owner->activateWindow();
    return result_;
}
