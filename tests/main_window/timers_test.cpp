// The program's intervals (preview delay, rescan, LED preview, leave timer, tick count,
// the pages' own timers) run on precise timers: coarse ones may fire up to 5 % early, and
// a 200 ms delay that ends at 190 ms previews before the user has stopped.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/main_window.h"
#include "device/device_base.h"
#include "device/device_k8.h"
#include "skin/skin.h"
#include "tests/main_window/main_window_fixture.h"

namespace mainwindow {
namespace {

TEST(Timers, EveryIntervalOfTheWindowAndTheDeviceRunsOnAPreciseTimer) {
    WindowRig rig;
    TForm1& f = rig.Start();
    std::vector<std::pair<std::string, QTimer*>> timers = {
        {"TimerDevChange", f.TimerDevChange},
        {"TimerLightSyncSetTickCount", f.TimerLightSyncSetTickCount},
        {"preview", TClassDeviceK8::Instance()->PreviewTimer()},
        {"LED preview", TClassDeviceK8::Instance()->LedTimer()},
        {"main leave", &f.MainSkin->LeaveTimer},
    };
    TClassDevice* d = GetDevice(0);
    for (int p = 0; p < 4; ++p)
        timers.emplace_back("page leave " + std::to_string(p), &d->pages[p]->LeaveTimer);
    // Timers the pages asked the host for (number boxes, colour pickers, repeats).
    for (QTimer* t : f.findChildren<QTimer*>())
        timers.emplace_back(t->objectName().toStdString() + " (child)", t);
    for (const auto& [name, timer] : timers) {
        ASSERT_NE(timer, nullptr) << name;
        if (timer->interval() > 0) {
            EXPECT_EQ(timer->timerType(), Qt::PreciseTimer) << name << " " << timer->interval();
        }
    }
}

}  // namespace
}  // namespace mainwindow
