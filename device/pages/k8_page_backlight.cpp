// The backlight page: effect, brightness, speed, the eight colour presets and the
// multi-colour one, with the colour panel, hue bar and number edits laid over it.
#include <QMenu>
#include <algorithm>

#include "components/CenterEdit.h"
#include "controls/host_controls.h"
#include "core/k8_profile.h"
#include "device/device_k8.h"
#include "device/pages/k8_effect_menu.h"
#include "device/pages/k8_page_style.h"
#include "device/pages/k8_pages.h"
#include "host/host_services.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"

using namespace k8_style;

namespace {
// Keeps three views of the light colour in step: the preset swatches, the R, G and B numbers, and
// the colour picker laid over the page. The selected preset holds the colour being edited, and an
// edit also copies it to the light colour in the settings. Clicks and picker callbacks change the
// shown profile, redraw through RefreshBacklightPage where other controls depend on the value, and
// ask for a preview with PreviewLater. A redraw writes to the picker too, so settingEdits_ marks
// the writes to its edits and unchanged colours are dropped, which keeps a redraw from coming back
// as a user change.
constexpr int kPresetCount = core::PointerSettings::kPresetCount;
constexpr int kMultiPreset = core::PointerSettings::kMultiColorPreset;
const char* const kComponentSpins[3] = {"Color Preview R", "Color Preview G", "Color Preview B"};
const char* const kComponentCaptions[3] = {"Color Preview R Caption", "Color Preview G Caption",
                                           "Color Preview B Caption"};
const char* const kEditPlaces[3] = {"Color Preview Edit R", "Color Preview Edit G",
                                    "Color Preview Edit B"};

QString PresetName(int j) {
    return j == kMultiPreset ? QStringLiteral("Basic ColorMulti") : Name("Basic Color%1", j + 1);
}

// Gives the index from 0 to kMultiPreset, or -1 for a control that is no preset, which lets
// BacklightClick try its other controls.
int PresetIndexOf(const QString& name) {
    for (int j = 0; j <= kMultiPreset; ++j) {
        if (name == PresetName(j))
            return j;
    }
    return -1;
}

// A TColorRef is one number with red in the low byte; core::Rgb holds the three bytes by name.
TColorRef ToColorRef(const core::Rgb& c) {
    return MakeRgb(c.red, c.green, c.blue);
}

core::Rgb ToRgb(TColorRef c) {
    return {static_cast<uint8_t>(RedOf(c)), static_cast<uint8_t>(GreenOf(c)),
            static_cast<uint8_t>(BlueOf(c))};
}

int Component(TColorRef c, int k) {
    return k == 0 ? RedOf(c) : k == 1 ? GreenOf(c) : BlueOf(c);
}

// Replaces the byte at bit 8 * k: putting 128 into green (k = 1) of 0x0000FF gives 0x0080FF. The
// mask would turn 256 into 0, so SetColorComponent clamps the value before calling.
TColorRef WithComponent(TColorRef c, int k, int value) {
    const int shift = 8 * k;
    return (c & ~(0xFFu << shift)) | (static_cast<TColorRef>(value & 0xFF) << shift);
}

QColor ToQColor(TColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColorRef StateColour(bool on) {
    return on ? kWhite : kDark;
}
}  // namespace

void K8Pages::SetupBacklight(TSkin* page) {
    if (page == nullptr)
        return;
    for (const char* name : {"Backlight Effect Caption", "Brightness Caption", "Speed Caption",
                             "Basic Color Caption", "Color Preview Caption"}) {
        Label(page, QLatin1String(name), kLeft, 12, kWhite);
    }
    FourColors(page, QStringLiteral("Backlight Effect ON"), kLeft, 12, kSilver, kWhite, kWhite,
               kDark);
    MakeCheckBox(page, QStringLiteral("Backlight Effect ON"), -1, false);
    FourColors(page, QStringLiteral("Backlight Effect"), kCentre, 11, kWhite, kWhite, kWhite, kDark,
               false);
    MakeTrackBar(page, QStringLiteral("Light Bright TrackBar"), 0, 3, 3, false, true, false, 0, 0,
                 0, 0, false);
    MakeTrackBar(page, QStringLiteral("Light Speed TrackBar"), 0, 3, 3, true, true, false, 0, 0, 0,
                 0, false);
    for (const char* name : {"Brightness Dark Caption", "Brightness Light Caption",
                             "Speed Fast Caption", "Speed Slow Caption"}) {
        Label(page, QLatin1String(name), kCentre, 10, kGrey);
    }
    for (int j = 0; j <= kMultiPreset; ++j) {
        MakeCheckBox(page, PresetName(j), -1, false);
        MakeColorSwatch(page, PresetName(j), false);
    }
    static const char* const kLetters[3] = {"R:", "G:", "B:"};
    for (int k = 0; k < 3; ++k) {
        const QString caption = QLatin1String(kComponentCaptions[k]);
        SetCaptionUniform(page, caption, QLatin1String(kLetters[k]), kRight, 10, kWhite, fsBold,
                          true, false, true, SkinRect{});
    }
    MakeColorSwatch(page, QStringLiteral("Color Preview"), false);
    SetControlEnabled(page, QStringLiteral("Color Preview"), false);
    for (int k = 0; k < 3; ++k) {
        const QString spin = QLatin1String(kComponentSpins[k]);
        SetCaptionUniform(page, spin, QString(), kCentre, 10, kGrey, fsBold, false, false, false,
                          SkinRect{});
        MakeSpinBox(page, spin, 0, 255, 0, false, QString());
    }
    // These controls mark where PlacePicker puts the real panel, hue bar and edits; they are
    // disabled because the widgets above them take the input.
    for (const char* name : {"Color Select Panel", "Color Select Panel1", "Color Preview Edit R",
                             "Color Preview Edit G", "Color Preview Edit B"}) {
        SetControlEnabled(page, QLatin1String(name), false);
    }
}

// Selects the preset that matches the light colour of the profile; with two equal presets the
// first is taken. If none matches, preset 0 is overwritten with that colour, so that a plain
// selection shows what the profile holds.
void K8Pages::SyncColorPreset() {
    if (Page(kK8PageBacklight) == nullptr)
        return;
    core::SettingsBlock& sb = Settings();
    core::PointerSettings& ps = Pointer();
    const TColorRef c = ToColorRef(sb.lightColor);
    int j = 0;
    for (int k = 0; k < kPresetCount; ++k) {
        if (static_cast<TColorRef>(ps.colorPresets[static_cast<std::size_t>(k)]) == c) {
            j = k;
            break;
        }
    }
    ps.colorPresets[static_cast<std::size_t>(j)] = static_cast<int32_t>(c);
    // With the flag set the multi-colour entry is selected, though preset j still carries the
    // light colour.
    ps.colorPreset = (sb.lightEffect & core::kMultiColorFlag) ? kMultiPreset : j;
    RefreshBacklightPage(true);
}

// Redraws the page from the shown profile. With the light off, the effect, brightness, speed and
// colour controls are disabled; with it on, speed and colour also depend on the effect, and the
// numbers and the picker need a plain preset as well. setPicker is false when the change came from
// the picker itself, which then keeps its own colour.
void K8Pages::RefreshBacklightPage(bool setPicker) {
    TSkin* page = Page(kK8PageBacklight);
    if (page == nullptr)
        return;
    const core::SettingsBlock& sb = Settings();
    const core::PointerSettings& ps = Pointer();
    const bool on = sb.lightOn != 0;
    // The low seven bits are the effect number; the multi-colour flag is kept in the same byte.
    const int effect = sb.lightEffect & 0x7F;
    const bool speedOk = on && K8EffectHasSpeed(effect);
    const bool colorOk = on && K8EffectHasColor(effect);
    const bool multi = (sb.lightEffect & core::kMultiColorFlag) != 0;
    const int sel = ps.colorPreset;
    // The range test also guards the array index; a multi-colour effect or an out-of-range
    // selection leaves kNoColor.
    const TColorRef c = (sel >= 0 && sel < kPresetCount && !multi)
                            ? static_cast<TColorRef>(ps.colorPresets[static_cast<std::size_t>(sel)])
                            : kNoColor;

    SetChecked(page, QStringLiteral("Backlight Effect ON"), on);
    SetCaptionColor(page, QStringLiteral("Backlight Effect Caption"), StateColour(on), true);
    SetCaption(page, QStringLiteral("Backlight Effect"), K8EffectName(effect));
    SetControlEnabled(page, QStringLiteral("Backlight Effect"), on);

    SetTrackBarPosition(page, QStringLiteral("Light Bright TrackBar"), sb.lightBrightness);
    SetControlEnabled(page, QStringLiteral("Light Bright TrackBar"), on);
    SetCaptionColor(page, QStringLiteral("Brightness Caption"), StateColour(on), true);

    SetTrackBarPosition(page, QStringLiteral("Light Speed TrackBar"), sb.lightSpeed);
    SetControlEnabled(page, QStringLiteral("Light Speed TrackBar"), speedOk);
    SetCaptionColor(page, QStringLiteral("Speed Caption"), StateColour(speedOk), true);

    SetCaptionColor(page, QStringLiteral("Basic Color Caption"), StateColour(colorOk), true);
    for (int j = 0; j <= kMultiPreset; ++j) {
        const QString name = PresetName(j);
        if (j == kMultiPreset && colorOk) {
            SetSwatchSpectrum(page, name, true);
        } else {
            const TColorRef fill =
                (colorOk && j < kPresetCount)
                    ? static_cast<TColorRef>(ps.colorPresets[static_cast<std::size_t>(j)])
                    : kNoColor;
            SetOverlayColor(page, name, fill, 255, false);
        }
        SetChecked(page, name, colorOk && sel == j);
        SetControlEnabled(page, name, colorOk);
    }

    if (colorOk && sel == kMultiPreset) {
        SetSwatchSpectrum(page, QStringLiteral("Color Preview"), true);
    } else {
        SetOverlayColor(page, QStringLiteral("Color Preview"), colorOk ? c : kNoColor, 255, false);
    }
    SetCaptionColor(page, QStringLiteral("Color Preview Caption"), StateColour(colorOk), true);

    const bool editOk = colorOk && !multi;
    // kNoColor is nothing to split into components, so the numbers read 0 then.
    const TColorRef shown = c == kNoColor ? 0 : c;
    for (int k = 0; k < 3; ++k) {
        SetCaptionColor(page, QLatin1String(kComponentCaptions[k]), StateColour(editOk), true);
        SetSpinValue(page, QLatin1String(kComponentSpins[k]), Component(shown, k), QString());
        SetControlEnabled(page, QLatin1String(kComponentSpins[k]), editOk);
    }
    ShowPickerNumbers(shown, editOk);
    if (colorPicker_ != nullptr) {
        // The panel is not written in multi-colour mode, where there is no single colour to give
        // it.
        if (setPicker && c != kNoColor && colorPicker_->Panel) {
            colorPicker_->Panel->SetColor(ToQColor(c));
        }
        if (colorPicker_->Panel)
            colorPicker_->Panel->setEnabled(editOk);
        if (colorPicker_->TrackBar)
            colorPicker_->TrackBar->setEnabled(editOk);
    }
    Flush(page, false);

    // A page that is asked for counts before the one still in front. The picker widgets are
    // separate from the skin, so placing them while another page or device is in use would lay
    // them over it.
    const int asked = dev_.requestedPage >= 0 ? dev_.requestedPage : dev_.currentPage;
    if (asked == kK8PageBacklight && GetCurrentDevice() == &dev_)
        PlacePicker(editOk);
}

// Writes the numbers with settingEdits_ set, so PickerEditChanged ignores the text changes made
// here. Text that already reads right is not written again, which leaves an edit alone while the
// user types a plain number such as 12.
void K8Pages::ShowPickerNumbers(TColorRef color, bool enabled) {
    if (colorPicker_ == nullptr)
        return;
    settingEdits_ = true;
    for (int k = 0; k < 3; ++k) {
        TCenterEdit* e = colorPicker_->Edits[static_cast<std::size_t>(k)];
        if (e == nullptr)
            continue;
        const QString text = QString::number(Component(color, k));
        if (e->text() != text)
            e->setText(text);
        e->setEnabled(enabled);
    }
    settingEdits_ = false;
}

// Shows the picker over its places, or hides all five widgets when the colour cannot be edited. A
// widget that is already visible is not placed again, so this can run on every redraw.
void K8Pages::PlacePicker(bool editOk) {
    if (colorPicker_ == nullptr)
        return;
    TSkin* page = Page(kK8PageBacklight);
    QWidget* widgets[5] = {colorPicker_->Panel, colorPicker_->TrackBar, colorPicker_->Edits[0],
                           colorPicker_->Edits[1], colorPicker_->Edits[2]};
    if (!editOk) {
        for (QWidget* w : widgets) {
            if (w)
                w->hide();
        }
        return;
    }
    if (widgets[0] && !widgets[0]->isVisible()) {
        PlaceControlOnSkinAtPixel(page, QStringLiteral("Color Select Panel"), widgets[0], 0, 0,
                                  false);
    }
    if (widgets[1] && !widgets[1]->isVisible()) {
        PlaceControlOnSkinAtPixel(page, QStringLiteral("Color Select Panel1"), widgets[1], 0, 0,
                                  false);
    }
    for (int k = 0; k < 3; ++k) {
        QWidget* e = widgets[2 + k];
        if (e && !e->isVisible()) {
            PlaceControlOnSkin(page, QLatin1String(kEditPlaces[k]), e, kNoColor, kNoColor, false);
        }
    }
}

// The way in for typed numbers, from the spin boxes and the picker edits alike. The multi-colour
// selection and a component outside 0 to 2 are ignored, and a value that changes nothing returns
// before any redraw or preview.
void K8Pages::SetColorComponent(int component, int value) {
    core::PointerSettings& ps = Pointer();
    const int sel = ps.colorPreset;
    if (sel < 0 || sel >= kPresetCount || component < 0 || component > 2)
        return;
    const auto old = static_cast<TColorRef>(ps.colorPresets[static_cast<std::size_t>(sel)]);
    const TColorRef next = WithComponent(old, component, std::clamp(value, 0, 255));
    if (next == old)
        return;
    if (colorPicker_ && colorPicker_->Panel)
        colorPicker_->Panel->SetColor(ToQColor(next));
    ps.colorPresets[static_cast<std::size_t>(sel)] = static_cast<int32_t>(next);
    // The preset and the light colour have to change together, or the next SyncColorPreset might
    // find no match and overwrite preset 0.
    Settings().lightColor = ToRgb(next);
    RefreshBacklightPage(true);
    PreviewLater();
}

void K8Pages::PickerEditChanged(TCenterEdit* edit) {
    if (settingEdits_ || colorPicker_ == nullptr || edit == nullptr)
        return;
    for (int k = 0; k < 3; ++k) {
        if (colorPicker_->Edits[static_cast<std::size_t>(k)] != edit)
            continue;
        // Empty or non-numeric text converts to 0, and 300 becomes 255.
        const int value = std::clamp(edit->text().toInt(), 0, 255);
        SetSpinValue(Page(kK8PageBacklight), QLatin1String(kComponentSpins[k]), value, QString());
        SetColorComponent(k, value);
        return;
    }
}

// Takes a colour chosen in the picker. One equal to the stored preset ends here, with no redraw
// and no preview.
void K8Pages::PickerColorChanged(TColorRef color) {
    core::PointerSettings& ps = Pointer();
    const int sel = ps.colorPreset;
    if (sel < 0 || sel >= kPresetCount)
        return;
    // The stored presets are compared as 24-bit values, so a high byte must not make an equal
    // colour look new.
    color &= 0xFFFFFF;
    const auto old = static_cast<TColorRef>(ps.colorPresets[static_cast<std::size_t>(sel)]);
    if (color == old)
        return;
    ps.colorPresets[static_cast<std::size_t>(sel)] = static_cast<int32_t>(color);
    Settings().lightColor = ToRgb(color);
    // False, because the panel already shows this colour and is where it came from.
    RefreshBacklightPage(false);
    Repaint(Page(kK8PageBacklight), PresetName(sel), false);
    PreviewLater();
}

void K8Pages::BacklightClick(TSkin* page, TSkinButton* control) {
    if (control == nullptr)
        return;
    const QString& name = control->Name;
    core::SettingsBlock& sb = Settings();
    if (const int j = PresetIndexOf(name); j >= 0) {
        core::PointerSettings& ps = Pointer();
        ps.colorPreset = j;
        if (j == kMultiPreset) {
            // The light colour is not touched here; choosing a plain preset copies that preset
            // into it and clears the flag.
            sb.lightEffect |= core::kMultiColorFlag;
        } else {
            sb.lightColor =
                ToRgb(static_cast<TColorRef>(ps.colorPresets[static_cast<std::size_t>(j)]));
            sb.lightEffect &= static_cast<uint8_t>(~core::kMultiColorFlag);
        }
        RefreshBacklightPage(true);
        PreviewLater();
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (name == QLatin1String(kComponentSpins[k])) {
            SetColorComponent(k, control->SpinValue);
            return;
        }
    }
    if (name == QLatin1String("Backlight Effect")) {
        // The flag is taken off because the menu's tags are bare effect numbers.
        FillEffectMenu(effectMenu_, sb.lightEffect & ~core::kMultiColorFlag);
        PopupMenuWithCallback(
            effectMenu_, page, control, [this](QAction*, int tag) { EffectPicked(tag); }, false);
    } else if (name == QLatin1String("Light Bright TrackBar")) {
        // The track bar already stands where the user put it and no other backlight control
        // depends on this value, so there is no redraw; RefreshLedPreview picks it up at its next
        // run.
        sb.lightBrightness = static_cast<uint8_t>(std::clamp(control->TrackPosition, 0, 3));
        PreviewLater();
    } else if (name == QLatin1String("Light Speed TrackBar")) {
        sb.lightSpeed = static_cast<uint8_t>(std::clamp(control->TrackPosition, 0, 3));
        PreviewLater();
    } else if (name == QLatin1String("Backlight Effect ON")) {
        sb.lightOn = control->Checked ? 1 : 0;
        RefreshBacklightPage(true);
        PreviewLater();
    }
}
