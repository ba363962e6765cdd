/*
 * Turns clicks on the light-sync page into settings and sends them on through a callback. Effect,
 * mode, speed, brightness and device mask live in settings_, while the colour and the user slots
 * are edited in a ColorPage and merged in by Settings. Click offers a control to the ColorPage
 * first, then changes settings_, redraws where needed and sends. Setup must come before
 * SetDevices, which enables and ticks the icons that Setup makes.
 */
#include "dialogs/light_sync_page.h"

#include <algorithm>

#include "controls/host_controls.h"
#include "core/language_rows.h"
#include "host/host_services.h"
#include "skin/skin.h"

namespace {
// Effect 0..3 and the rows of their names.
constexpr int kEffectRows[4] = {127, 128, 129, 125};
// An index into kEffectRows, so it must move along if the effects are reordered.
constexpr int kColourfulCycle = 2;
// Differs from the group of ColorPage's two mode boxes, which sit on the same page.
constexpr int kModeGroup = 3;
// The order is the bit order of the device mask: index 1, the mouse, is bit 1 with value 2.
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

// The effect may come from stored settings, so a value outside 0..3 falls back to the first name:
// 7 gives row 127.
int EffectRow(int effect) {
    return effect >= 0 && effect < 4 ? kEffectRows[effect] : kEffectRows[0];
}
}  // namespace

LightSyncPage::LightSyncPage(TSkin* page, QWidget* owner, const core::LightSyncSettings& settings,
                             Send send)
    : page_(page),
      send_(std::move(send)),
      settings_(settings),
      colors_(page, owner),
      effectMenu_(owner) {
    ApplyMenuStyle(&effectMenu_, 0);
    // The colour controls work in custom mode on the page's own nine colours.
    colors_.choice.customMode = 1;
    colors_.choice.color = settings_.color;
    for (int j = 0; j < core::kShownUserColorCount; ++j)
        colors_.users.Store(j, settings_.syncColors[static_cast<std::size_t>(j)]);
    // Set after the stored colours are in. Colour previews carry -1, as they concern no single
    // device.
    colors_.OnPreview = [this] { SendSettings(-1); };
}

void LightSyncPage::Setup() {
    for (const Caption& c : kCaptions) {
        SetCaptionUniform(page_, QLatin1String(c.name), GetLanguageText(c.row), -1, 11, 0xFFFFFF,
                          fsBold, true, false, false, SkinRect{});
    }
    const QString modes[2] = {QStringLiteral("Led RGB Mode"), QStringLiteral("Led Single Mode")};
    MakeCheckBoxes(page_, modes, 2, kModeGroup);
    MakeTrackBar(page_, QStringLiteral("Light Speed TrackBar"), 0, 3, settings_.speed, false, true,
                 false, 0, 0, 0, 0, false);
    MakeTrackBar(page_, QStringLiteral("Light Bright TrackBar"), 0, 3, settings_.brightness, false,
                 true, false, 0, 0, 0, 0, false);
    for (const char* icon : kDeviceIcons)
        MakeCheckBox(page_, QLatin1String(icon), -1, false);
    colors_.Setup();
    // The slot search needs the colours stored by the constructor, and Refresh then shows the slot
    // it found.
    colors_.SelectUserSlotOfColor();
    Refresh();
}

// Merges the edited colours into settings_ and returns a reference to it. Until this runs, the
// colours in settings_ may be out of date, so code that sends or saves must come through here.
const core::LightSyncSettings& LightSyncPage::Settings() {
    settings_.color = colors_.choice.color;
    for (int j = 0; j < core::kShownUserColorCount; ++j)
        settings_.syncColors[static_cast<std::size_t>(j)] =
            static_cast<uint32_t>(colors_.users.Raw(j));
    return settings_;
}

// deviceBit is the number of the icon that changed, or -1 for a change to the settings as a whole.
void LightSyncPage::SendSettings(int deviceBit) {
    if (send_)
        send_(Settings(), deviceBit);
}

// Redraws from settings_ and decides which controls apply. In single mode, effect 0 turns the
// speed bar off and the colours on; effect 2 does the reverse. In RGB mode the speed bar is on and
// the colours are off.
void LightSyncPage::Refresh() {
    const core::LightSyncSettings& s = settings_;
    SetCaption(page_, QStringLiteral("Light Effect Select"), GetLanguageText(EffectRow(s.effect)));
    SetChecked(page_, QStringLiteral("Led RGB Mode"), s.rgbMode == 1);
    SetChecked(page_, QStringLiteral("Led Single Mode"), s.rgbMode != 1);
    SetTrackBarPosition(page_, QStringLiteral("Light Speed TrackBar"), s.speed);
    SetControlEnabled(page_, QStringLiteral("Light Speed TrackBar"),
                      s.rgbMode == 1 || s.effect != 0);
    SetTrackBarPosition(page_, QStringLiteral("Light Bright TrackBar"), s.brightness);
    colors_.controlsEnabled = s.rgbMode == 0 && s.effect != kColourfulCycle;
    // Needs controlsEnabled set first. True is passed so that the swatches and mode boxes follow
    // it too, and the call also flushes the page.
    colors_.Refresh(true);
}

// An icon is enabled when its device is available and ticked when it is also in the stored mask.
// With available 3 and stored 6, the mouse (bit 1) is ticked, the keyboard is enabled but not
// ticked, and the mouse pad is disabled. The stored mask is not changed, so a device that returns
// gets its tick back.
void LightSyncPage::SetDevices(int availableMask, bool send) {
    const uint32_t both = static_cast<uint32_t>(availableMask) & settings_.deviceMask;
    for (int k = 0; k < 8; ++k) {
        const QString name = QLatin1String(kDeviceIcons[k]);
        SetControlEnabled(page_, name, (availableMask >> k) & 1);
        SetChecked(page_, name, (both >> k) & 1);
    }
    Flush(page_, false);
    if (send)
        SendSettings(-1);
}

bool LightSyncPage::Click(TSkinButton* control) {
    if (control == nullptr)
        return false;
    if (colors_.Click(control))
        return true;
    core::LightSyncSettings& s = settings_;
    const QString& name = control->Name;
    for (int k = 0; k < 8; ++k) {
        if (name != QLatin1String(kDeviceIcons[k]))
            continue;
        // Checked is taken as the state after the click, so the mask copies it and does not
        // toggle.
        if (control->Checked)
            s.deviceMask |= 1u << k;
        else
            s.deviceMask &= ~(1u << k);
        SendSettings(k);
        return true;
    }
    if (name == QLatin1String("Light Effect Select")) {
        // Emptied first, or each click would add the four effects again.
        effectMenu_.clear();
        for (int e = 0; e < 4; ++e)
            AddMenuItem(&effectMenu_, GetLanguageText(kEffectRows[e]), e);
        PopupMenuWithCallback(
            &effectMenu_, page_, control,
            [this](QAction*, int tag) {
                // The pick is handled entirely in this callback, so the click itself returns
                // without the common refresh and send at the end.
                settings_.effect = static_cast<uint8_t>(std::clamp(tag, 0, 3));
                Refresh();
                SendSettings(-1);
            },
            false);
        return true;
    }
    if (name == QLatin1String("Led RGB Mode") || name == QLatin1String("Led Single Mode")) {
        s.rgbMode = name == QLatin1String("Led RGB Mode") ? 1 : 0;
    } else if (name == QLatin1String("Light Speed TrackBar")) {
        // Clamped before the cast to a byte, where -1 would become 255.
        s.speed = static_cast<uint8_t>(std::clamp(control->TrackPosition, 0, 3));
    } else if (name == QLatin1String("Light Bright TrackBar")) {
        s.brightness = static_cast<uint8_t>(std::clamp(control->TrackPosition, 0, 3));
    } else {
        return false;
    }
    // A new mode changes which controls are enabled, so the page is redrawn before the settings go
    // out.
    Refresh();
    SendSettings(-1);
    return true;
}
