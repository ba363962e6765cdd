// TFormEdit::ExecuteLightSync: the settings with which the program drives the lighting
// of several devices together (effect, mode, speed, brightness, colour, the device kinds
// taking part and nine colours of its own). Every change goes to the devices at once.
#include <QMenu>
#include <algorithm>
#include <memory>

#include "controls/host_controls.h"
#include "core/language_rows.h"
#include "core/light_sync_data.h"
#include "dialogs/color_page.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "skin/skin.h"

namespace {
using core::kRowCancel;
using core::kRowLightSyncTitle;
using core::kRowSave;
// Effect 0..3 and the rows of their names.
constexpr int kEffectRows[4] = {127, 128, 129, 125};
constexpr int kColourfulCycle = 2;
constexpr int kModeGroup = 3;
const char* const kDeviceIcons[8] = {
    "Device Icon Keyboard", "Device Icon Mouse",   "Device Icon MousePad", "Device Icon Headset",
    "Device Icon Speaker",  "Device Icon Chassis", "Device Icon Fan",      "Device Icon Hub"};

struct Caption {
    const char* name;
    int row;
};
constexpr Caption kCaptions[] = {
    {"Light Effect Caption", 110},        {"Light Speed Caption", 114},
    {"Light Speed Slow Caption", 98},     {"Light Speed Fast Caption", 99},
    {"Light Bright Caption", 111},        {"Light Bright Off Caption", 112},
    {"Light Bright Bright Caption", 113}, {"Caption UserDef", 109},
    {"Caption current color", 115}};

void SetButton(TSkin* page, const char* name, int row) {
    SetCaptionFourColors(page, QLatin1String(name), GetLanguageText(row), 0, 11, 0x808080, 0xC0C0C0,
                         0xFFFFFF, 0x4B4B4B, fsBold, false, false, false, SkinRect{});
}

int EffectRow(int effect) {
    return effect >= 0 && effect < 4 ? kEffectRows[effect] : kEffectRows[0];
}
}  // namespace

struct TFormEdit::LightSyncState {
    core::LightSyncSettings settings;
    QMenu* effectMenu = nullptr;
};

void TFormEdit::SendLightSyncSettings(int deviceBit) {
    if (lightSync_ == nullptr || colors_ == nullptr)
        return;
    core::LightSyncSettings& s = lightSync_->settings;
    s.color = colors_->choice.color;
    for (int j = 0; j < core::kShownUserColorCount; ++j)
        s.syncColors[static_cast<std::size_t>(j)] = static_cast<uint32_t>(colors_->users.Raw(j));
    if (SendLightSync)
        SendLightSync(&s, 0, 1, deviceBit);
}

void TFormEdit::RefreshLightSync() {
    if (lightSync_ == nullptr || colors_ == nullptr)
        return;
    const core::LightSyncSettings& s = lightSync_->settings;
    SetCaption(page_, QStringLiteral("Light Effect Select"), GetLanguageText(EffectRow(s.effect)));
    SetChecked(page_, QStringLiteral("Led RGB Mode"), s.rgbMode == 1);
    SetChecked(page_, QStringLiteral("Led Single Mode"), s.rgbMode != 1);
    SetTrackBarPosition(page_, QStringLiteral("Light Speed TrackBar"), s.speed);
    SetControlEnabled(page_, QStringLiteral("Light Speed TrackBar"),
                      s.rgbMode == 1 || s.effect != 0);
    SetTrackBarPosition(page_, QStringLiteral("Light Bright TrackBar"), s.brightness);
    colors_->controlsEnabled = s.rgbMode == 0 && s.effect != kColourfulCycle;
    colors_->Refresh(true);
}

void TFormEdit::SetLightSyncDevices(int availableMask, bool send) {
    if (lightSync_ == nullptr || page_ == nullptr)
        return;
    const uint32_t both = static_cast<uint32_t>(availableMask) & lightSync_->settings.deviceMask;
    for (int k = 0; k < 8; ++k) {
        const QString name = QLatin1String(kDeviceIcons[k]);
        SetControlEnabled(page_, name, (availableMask >> k) & 1);
        SetChecked(page_, name, (both >> k) & 1);
    }
    Flush(page_, false);
    if (send)
        SendLightSyncSettings(-1);
}

void TFormEdit::LightSyncClick(TSkin* page, TSkinButton* control) {
    if (control == nullptr || lightSync_ == nullptr)
        return;
    if (colors_ != nullptr && colors_->Click(control))
        return;
    core::LightSyncSettings& s = lightSync_->settings;
    const QString& name = control->Name;
    for (int k = 0; k < 8; ++k) {
        if (name != QLatin1String(kDeviceIcons[k]))
            continue;
        if (control->Checked)
            s.deviceMask |= 1u << k;
        else
            s.deviceMask &= ~(1u << k);
        SendLightSyncSettings(k);
        return;
    }
    if (name == QLatin1String("Light Effect Select")) {
        QMenu* menu = lightSync_->effectMenu;
        menu->clear();
        for (int e = 0; e < 4; ++e)
            AddMenuItem(menu, GetLanguageText(kEffectRows[e]), e);
        PopupMenuWithCallback(
            menu, page, control,
            [this](QAction*, int tag) {
                if (lightSync_ == nullptr)
                    return;
                lightSync_->settings.effect = static_cast<uint8_t>(std::clamp(tag, 0, 3));
                RefreshLightSync();
                SendLightSyncSettings(-1);
            },
            false);
        return;
    }
    if (name == QLatin1String("Led RGB Mode") || name == QLatin1String("Led Single Mode")) {
        s.rgbMode = name == QLatin1String("Led RGB Mode") ? 1 : 0;
    } else if (name == QLatin1String("Light Speed TrackBar")) {
        s.speed = static_cast<uint8_t>(std::clamp(control->TrackPosition, 0, 3));
    } else if (name == QLatin1String("Light Bright TrackBar")) {
        s.brightness = static_cast<uint8_t>(std::clamp(control->TrackPosition, 0, 3));
    } else {
        SkinClick(page, control);
        return;
    }
    RefreshLightSync();
    SendLightSyncSettings(-1);
}

int TFormEdit::ExecuteLightSync(const QString& skinFile, std::span<uint8_t, 50> settings) {
    if (loop_)
        return 2;
    SetDialogOpen(true);
    HideChildControls(this);
    FreePage();
    result_ = 2;
    page_ = CreateSkinPage(
        GetSkinPath(), skinFile, this, Image1,
        [this](TSkin* page, TSkinButton* control) { LightSyncClick(page, control); }, 0, 0, 0, 0);
    if (page_ == nullptr) {
        SetDialogOpen(false);
        return 2;
    }
    LightSyncState state;
    state.settings =
        core::LightSyncSettings::Decode(settings.first<core::LightSyncSettings::kSize>());
    QMenu effectMenu(this);
    ApplyMenuStyle(&effectMenu, 0);
    state.effectMenu = &effectMenu;
    lightSync_ = &state;

    auto colors = std::make_unique<ColorPage>(page_, this);
    colors_ = colors.get();
    colors->choice.customMode = 1;
    colors->choice.color = state.settings.color;
    for (int j = 0; j < core::kShownUserColorCount; ++j)
        colors->users.Store(j, state.settings.syncColors[static_cast<std::size_t>(j)]);
    colors->OnPreview = [this] { SendLightSyncSettings(-1); };

    SetCaptionUniform(page_, QStringLiteral("Caption Title"), GetLanguageText(kRowLightSyncTitle),
                      0, 16, 0xFFFFFF, fsBold, true, true, false, SkinRect{});
    SetButton(page_, "Ok", kRowSave);
    SetButton(page_, "Cancel", kRowCancel);
    for (const Caption& c : kCaptions) {
        SetCaptionUniform(page_, QLatin1String(c.name), GetLanguageText(c.row), -1, 11, 0xFFFFFF,
                          fsBold, true, false, false, SkinRect{});
    }
    const QString modes[2] = {QStringLiteral("Led RGB Mode"), QStringLiteral("Led Single Mode")};
    MakeCheckBoxes(page_, modes, 2, kModeGroup);
    MakeTrackBar(page_, QStringLiteral("Light Speed TrackBar"), 0, 3, state.settings.speed, false,
                 true, false, 0, 0, 0, 0, false);
    MakeTrackBar(page_, QStringLiteral("Light Bright TrackBar"), 0, 3, state.settings.brightness,
                 false, true, false, 0, 0, 0, 0, false);
    for (const char* icon : kDeviceIcons)
        MakeCheckBox(page_, QLatin1String(icon), -1, false);
    colors->Setup();
    colors->SelectUserSlotOfColor();
    RefreshLightSync();
    SetLightSyncDevices(LightSyncDeviceMask ? LightSyncDeviceMask() : 0, false);

    RunColorPage(skinFile);

    colors->PreviewTimer().stop();
    if (result_ == 1) {
        core::LightSyncSettings& s = state.settings;
        s.color = colors->choice.color;
        for (int j = 0; j < core::kShownUserColorCount; ++j)
            s.syncColors[static_cast<std::size_t>(j)] = static_cast<uint32_t>(colors->users.Raw(j));
        const auto bytes = s.Encode();
        std::copy(bytes.begin(), bytes.end(), settings.begin());
    } else if (SendLightSync) {
        // Back to the stored settings.
        SendLightSync(nullptr, 0, 1, -1);
    }
    colors_ = nullptr;
    colors.reset();
    lightSync_ = nullptr;
    FreePage();
    SetDialogOpen(false);
    if (auto* owner = dynamic_cast<QWidget*>(GetHostWindow()); owner && owner->isVisible())
        owner->activateWindow();
    return result_;
}
