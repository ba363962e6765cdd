// The performance page: report rate and the desktop's pointer settings.
#include <algorithm>

#include "core/k8_profile.h"
#include "device/device_k8.h"
#include "device/pages/k8_page_style.h"
#include "device/pages/k8_pages.h"

using namespace k8_style;

namespace {
// Ties the report rate and pointer controls to the shown profile. SetupPerformance sets looks and
// ranges, the two refreshes move the controls to the stored values, and PerformanceClick writes a
// changed control back. The profile holds codes and times while the controls hold positions, so
// both directions go through the conversion functions shared with the other pages. The report rate
// has two views, a track bar and a row of captions, and a click on one must update the other.
// RateCaption indexes its table unchecked, so callers pass positions 0 to 3 only.
QString RateCaption(int position) {
    return QLatin1String(kReportRateCaptions[static_cast<std::size_t>(position)]);
}

// The reverse of RateCaption; -1 tells PerformanceClick that the name belongs to some other
// control.
int RatePositionOf(const QString& name) {
    for (int p = 0; p < 4; ++p) {
        if (name == RateCaption(p))
            return p;
    }
    return -1;
}
}  // namespace

void K8Pages::SetupPerformance(TSkin* page) {
    for (const char* name :
         {"Double Click Caption", "Cursor Speed Caption", "Report Rate Caption"}) {
        Label(page, QLatin1String(name), kLeft, 12, kWhite);
    }
    for (const char* name : {"Click Fast Caption", "Click Slow Caption",
                             "Cursor Speed Fast Caption", "Cursor Speed Slow Caption"}) {
        Label(page, QLatin1String(name), kCentre, 10, kSilver);
    }
    // Track bar ranges must equal what the conversions return: 0..10 from ClickTrackPosition,
    // -5..5 from CursorSpeedPosition and 0..3 from ReportRatePosition.
    MakeTrackBar(page, QStringLiteral("Click TrackBar"), 0, 10, 0, true, true, false, 0, 0, 0, 0,
                 false);
    MakeTrackBar(page, QStringLiteral("Cursor Speed TrackBar"), -5, 5, 0, false, true, false, 0, 0,
                 0, 0, false);
    FourColors(page, QStringLiteral("Cursor Acceleration"), kLeft, 11, kSilver, kWhite, kWhite,
               kDark);
    MakeCheckBox(page, QStringLiteral("Cursor Acceleration"), -1, false);
    MakeTrackBar(page, QStringLiteral("Report Rate TrackBar"), 0, 3, 0, false, true, false, 0, 0, 0,
                 0, false);
    // In position order, so they line up with kReportRateCaptions. The control names carry other
    // numbers than the texts drawn on them: position 0 shows "1000".
    static const char* const kTexts[] = {"1000", "2000", "4000", "8000"};
    QString names[4];
    for (int p = 0; p < 4; ++p)
        names[p] = RateCaption(p);
    MakeCheckBoxes(page, names, 4, 0);
    for (int p = 0; p < 4; ++p) {
        SetCaptionFourColors(page, names[p], QLatin1String(kTexts[p]), kCentre, 11, kSilver, kWhite,
                             kWhite, kDark, fsBold, false, false, true, SkinRect{});
    }
}

void K8Pages::RefreshPerformancePage() {
    TSkin* page = Page(kK8PagePerformance);
    // A code that is not in the table comes back as position 0, which keeps the RateCaption index
    // valid.
    const int position = ReportRatePosition(Settings().reportRate);
    SetTrackBarPosition(page, QStringLiteral("Report Rate TrackBar"), position);
    SetChecked(page, RateCaption(position), true);
    // The DPI page is refreshed from here, which is why RefreshPages does not call RefreshDpiPage
    // itself.
    RefreshDpiPage();
    SyncColorPreset();
}

// Separate from RefreshPerformancePage, so a caller that needs both must call both, as
// RefreshPages does. A stored time of 550 puts the click bar at 5, and a speed of 14 puts the
// cursor bar at 2.
void K8Pages::RefreshPointerControls() {
    TSkin* page = Page(kK8PagePerformance);
    const core::PointerSettings& ps = Pointer();
    SetTrackBarPosition(page, QStringLiteral("Click TrackBar"),
                        ClickTrackPosition(ps.doubleClickTime));
    SetTrackBarPosition(page, QStringLiteral("Cursor Speed TrackBar"),
                        CursorSpeedPosition(ps.cursorSpeed));
    SetChecked(page, QStringLiteral("Cursor Acceleration"), ps.acceleration != 0);
}

// No preview: the pointer settings take effect when the profile is written.
void K8Pages::PerformanceClick(TSkin* page, TSkinButton* control) {
    if (control == nullptr)
        return;
    const QString& name = control->Name;
    if (const int p = RatePositionOf(name); p >= 0) {
        Settings().reportRate = ReportRateCodeAt(p);
        SetTrackBarPosition(page, QStringLiteral("Report Rate TrackBar"), p);
    } else if (name == QLatin1String("Report Rate TrackBar")) {
        // Clamped because the position also indexes the captions below.
        const int position = std::clamp(control->TrackPosition, 0, 3);
        Settings().reportRate = ReportRateCodeAt(position);
        SetChecked(page, RateCaption(position), true);
    } else if (name == QLatin1String("Click TrackBar")) {
        // No clamp is needed here or for the cursor speed, as the conversions map positions beyond
        // the ends to the end values.
        Pointer().doubleClickTime = DoubleClickTimeAt(control->TrackPosition);
    } else if (name == QLatin1String("Cursor Speed TrackBar")) {
        Pointer().cursorSpeed = CursorSpeedAt(control->TrackPosition);
    } else if (name == QLatin1String("Cursor Acceleration")) {
        Pointer().acceleration = control->Checked ? 1 : 0;
    }
}
