// Quick clicks on one spot, from the X server's pointer: the toolkit reports the second
// press of a pair as a double click, and the skin must still count it as a press.
#include <gtest/gtest.h>

#include "device/device_base.h"
#include "device/pages/k8_pages.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/pointer_clicks/pointer.h"

namespace mainwindow {
namespace {

class RepeatedClicks : public ::testing::TestWithParam<int> {};

TEST_P(RepeatedClicks, EveryClickOfAQuickSeriesSteps) {
    const int n = GetParam();
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(WaitActive(f));
    TClassDevice* d = GetDevice(0);

    // Spin arrow: each click on "up" adds one.
    f.ShowPage(kK8PageDpi);
    TSkin* dpi = d->pages[kK8PageDpi];
    TSkinButton* spin = FindControl(dpi, QStringLiteral("DPI1 UDBox"));
    ASSERT_NE(spin, nullptr);
    SetSpinValue(dpi, spin->Name, 0, QString());
    ClickAt(PagePoint(dpi, spin->UpPart), n);
    EXPECT_TRUE(WaitFor([&] { return spin->SpinValue == n; }))
        << n << " clicks on the spin arrow gave " << spin->SpinValue << " steps";

    // Toggle: each click flips it.
    f.ShowPage(kK8PagePerformance);
    TSkin* perf = d->pages[kK8PagePerformance];
    const QString toggle = QStringLiteral("Cursor Acceleration");
    TSkinButton* box = FindControl(perf, toggle);
    ASSERT_NE(box, nullptr);
    const bool start = box->Checked;
    const bool wanted = (n % 2 == 1) != start;
    ClickAt(PagePoint(perf, box->HitArea), n);
    EXPECT_TRUE(WaitFor([&] { return box->Checked == wanted; }))
        << n << " clicks on the toggle left it " << (box->Checked ? "on" : "off");

    // Track bar: a click on the track sets the position under the pointer; the position is
    // moved away in between so that each click must arrive to bring it back.
    TSkinButton* track = FindControl(perf, QStringLiteral("Cursor Speed TrackBar"));
    ASSERT_NE(track, nullptr);
    const SkinRect& t = track->TrackArea;
    const QPoint spot = PagePoint(perf, SkinRect{t.right - 2, t.top, t.right, t.bottom});
    const int far = track->Reversed ? track->TrackMax : track->TrackMin;
    const int near = track->Reversed ? track->TrackMin : track->TrackMax;
    MovePointer(spot);
    int arrived = 0;
    for (int i = 0; i < n; ++i) {
        SetTrackBarPosition(perf, track->Name, far);
        ClickHere(1);
        if (WaitFor([&] { return track->TrackPosition == near; }))
            ++arrived;
    }
    EXPECT_EQ(arrived, n) << "clicks on the track bar that arrived";
}

INSTANTIATE_TEST_SUITE_P(OneToFour, RepeatedClicks, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace mainwindow
