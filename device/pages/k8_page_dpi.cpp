// The DPI page: five stages with their DPI, colour and enable switch, one current.
#include <algorithm>

#include "controls/host_controls.h"
#include "core/k8_profile.h"
#include "core/k8_setting_ranges.h"
#include "device/device_k8.h"
#include "device/pages/k8_page_style.h"
#include "device/pages/k8_pages.h"
#include "host/host_services.h"

using namespace k8_style;

namespace {
// Draws the DPI stages from the shown profile and writes clicks back to it. ParseDpiControl turns
// a control name into a stage and a part, DpiClick changes that stage's record, and RefreshDpiPage
// then rewrites all the rows, as the track bar, spin box and number of a row show one value. That
// value is stored as an index, not a DPI: index 0 is one step and index 3 is four steps. The
// current stage counts as enabled whatever its own switch says.
constexpr int kMinDpi = core::kK8MinDpi;
constexpr int kMaxDpi = core::kK8MaxDpi;
constexpr int kDpiStep = core::kK8DpiStep;
constexpr int kMaxDpiIndex = core::kK8MaxDpiIndex;

enum class DpiPart { None, Mode, Edit, Enable, Color, TrackBar, UDBox };

// "DPI<n> <part>" -> stage n - 1 and the part.
DpiPart ParseDpiControl(const QString& name, int* stage) {
    static const struct {
        const char* suffix;
        DpiPart part;
    } kParts[] = {{" Mode", DpiPart::Mode},         {" Edit", DpiPart::Edit},
                  {" Enable", DpiPart::Enable},     {" Color", DpiPart::Color},
                  {" TrackBar", DpiPart::TrackBar}, {" UDBox", DpiPart::UDBox}};
    // DPI3 Edit starts with DPI3, so s is 2 and the rest is Edit with its leading space. DPI Range
    // Caption matches no prefix and gives None, with *stage left alone.
    for (int s = 0; s < core::kDpiStageCount; ++s) {
        const QString prefix = Name("DPI%1", s + 1);
        if (!name.startsWith(prefix))
            continue;
        const QString rest = name.mid(prefix.size());
        for (const auto& p : kParts) {
            if (rest == QLatin1String(p.suffix)) {
                *stage = s;
                return p.part;
            }
        }
    }
    return DpiPart::None;
}

TColorRef StageColor(const core::DpiStage& st) {
    return MakeRgb(st.color.red, st.color.green, st.color.blue);
}
}  // namespace

void K8Pages::SetupDpi(TSkin* page) {
    if (page == nullptr)
        return;
    const QString range = QString::asprintf("DPI = (%d ~ %d) / %d", kMinDpi, kMaxDpi, kDpiStep);
    SetCaptionUniform(page, QStringLiteral("DPI Range Caption"), range, kCentre, 11, kWhite, fsBold,
                      true, false, true, SkinRect{});
    // The arrays and loops here use a plain 5, while RefreshDpiPage and ParseDpiControl go by
    // core::kDpiStageCount; a change of that count has to be made here too.
    QString modes[5], edits[5], enables[5];
    for (int s = 0; s < 5; ++s) {
        modes[s] = Name("DPI%1 Mode", s + 1);
        edits[s] = Name("DPI%1 Edit", s + 1);
        enables[s] = Name("DPI%1 Enable", s + 1);
    }
    MakeCheckBoxes(page, modes, 5, 0);
    MakeCheckBoxes(page, edits, 5, 1);
    MakeCheckBoxes(page, enables, 5, -1);
    for (int s = 0; s < 5; ++s) {
        FourColors(page, modes[s], kLeft, 12, kSilver, kWhite, kRed, kDark);
        FourColors(page, edits[s], kCentre, 10, kWhite, kSilver, kWhite, kGrey, false);
        SetBaseColor(page, edits[s], kDark, false);
        MakeColorSwatch(page, Name("DPI%1 Color", s + 1), false);
        // Both controls range over the index, 0 to kMaxDpiIndex, so they can be set from dpiIndex
        // as it is.
        MakeTrackBar(page, Name("DPI%1 TrackBar", s + 1), 0, kMaxDpiIndex, 0, false, true, false, 0,
                     0, 0, 0, false);
        MakeSpinBox(page, Name("DPI%1 UDBox", s + 1), 0, kMaxDpiIndex, 0, false, QString());
    }
}

void K8Pages::RefreshDpiPage() {
    TSkin* page = Page(kK8PageDpi);
    if (page == nullptr)
        return;
    const core::SettingsBlock& sb = Settings();
    const int current = sb.dpiStage;
    for (int s = 0; s < core::kDpiStageCount; ++s) {
        const core::DpiStage& st = sb.dpiStages[static_cast<std::size_t>(s)];
        const bool on = st.enabled != 0 || s == current;
        const int dpi = kDpiStep * (st.dpiIndex + 1);
        const QString mode = Name("DPI%1 Mode", s + 1);
        const QString edit = Name("DPI%1 Edit", s + 1);
        const QString enable = Name("DPI%1 Enable", s + 1);
        const QString color = Name("DPI%1 Color", s + 1);
        SetCaption(page, edit, QString::number(dpi));
        // Only the current row's Mode and Edit checks are written here, while the Enable and Color
        // checks below are set both ways.
        if (s == current) {
            SetChecked(page, mode, true);
            SetChecked(page, edit, true);
        }
        SetControlEnabled(page, mode, on);
        SetControlEnabled(page, edit, on);
        // The current stage cannot be switched off; DpiClick refuses it as well.
        SetControlEnabled(page, enable, s != current);
        SetChecked(page, enable, on);
        SetControlEnabled(page, color, on);
        SetChecked(page, color, s == current);
        // A disabled stage is drawn dark instead of in its own colour, but the stored colour is
        // kept.
        SetOverlayColor(page, color, on ? StageColor(st) : kDark, 100, true);
        SetControlEnabled(page, Name("DPI%1 TrackBar", s + 1), on);
        SetTrackBarPosition(page, Name("DPI%1 TrackBar", s + 1), st.dpiIndex);
        SetControlEnabled(page, Name("DPI%1 UDBox", s + 1), on);
        SetSpinValue(page, Name("DPI%1 UDBox", s + 1), st.dpiIndex, QString());
    }
}

// Enable, TrackBar and UDBox redraw and return; choosing a stage or a colour goes on to the end,
// where a preview is asked for as well.
void K8Pages::DpiClick(TSkin*, TSkinButton* control) {
    if (control == nullptr)
        return;
    int s = 0;
    const DpiPart part = ParseDpiControl(control->Name, &s);
    if (part == DpiPart::None)
        return;
    core::SettingsBlock& sb = Settings();
    core::DpiStage& st = sb.dpiStages[static_cast<std::size_t>(s)];
    switch (part) {
        case DpiPart::Mode:
        case DpiPart::Edit:
            // Mode and Edit do the same: either makes its stage the current one.
            sb.dpiStage = static_cast<uint8_t>(s);
            break;
        case DpiPart::Enable:
            if (s == sb.dpiStage)
                return;
            st.enabled = control->Checked ? 1 : 0;
            RefreshDpiPage();
            return;
        case DpiPart::TrackBar:
            // Clamped before the cast, since a negative number would wrap to a large uint8_t
            // value: -1 would become 255.
            st.dpiIndex = static_cast<uint8_t>(std::clamp(control->TrackPosition, 0, kMaxDpiIndex));
            RefreshDpiPage();
            return;
        case DpiPart::UDBox:
            st.dpiIndex = static_cast<uint8_t>(std::clamp(control->SpinValue, 0, kMaxDpiIndex));
            RefreshDpiPage();
            return;
        case DpiPart::Color: {
            // The chooser starts from the stage's own colour; if it returns false the stage is
            // left unchanged.
            int rgb = static_cast<int>(StageColor(st));
            if (!ChooseColor(&rgb, 0, nullptr))
                return;
            const auto c = static_cast<TColorRef>(rgb);
            st.color = {static_cast<uint8_t>(RedOf(c)), static_cast<uint8_t>(GreenOf(c)),
                        static_cast<uint8_t>(BlueOf(c))};
            break;
        }
        case DpiPart::None:
            return;
    }
    RefreshDpiPage();
    PreviewLater();
}
