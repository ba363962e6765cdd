// Automatic profile switching on the main window over the simulated mouse: what a new
// program does to the mouse and the selector, and when the watcher runs at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>

#include "core/k8_profile.h"
#include "core/k8_settings_block.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "host/shell_hook.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/skin_click.h"
#include "update/update_window.h"

namespace mainwindow {
namespace {

// Plays a program start into the main window and reads the outcome from the active profile number,
// the first byte of the simulated mouse's memory and the log. SetUp gives the profiles the report
// rates of this table, Link ties a path to a profile, and Starts announces a program and lets the
// posted work finish. The linked profiles 1 and 3 get 2000 and 4000 Hz against 1000 Hz for profile
// 0, so the rate byte shows which of the three reached the mouse.
constexpr uint8_t kRates[] = {core::kRate1000Hz, core::kRate2000Hz, core::kRate1000Hz,
                              core::kRate4000Hz, core::kRate8000Hz};

class AutoSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        rig_.Start();
        rig_.Watcher().AllowStart();
        k8_ = TClassDeviceK8::Instance();
        ASSERT_NE(k8_, nullptr);
        ASSERT_TRUE(IsShellHookActive()) << "on once a device is available";
        EXPECT_FALSE(rig_.Watcher().Running()) << "nothing linked, nothing watched";
        for (int n = 0; n < 5; ++n) {
            k8_->Profile(n).settings.reportRate = kRates[n];
            k8_->Profile(n).settings.UpdateChecksum();
        }
    }
    // The path has to be in the profile before UpdateProgramWatcher runs, since the form starts
    // the watcher only once something is linked. Profiles count from 0, so Link(1, ...) is the one
    // the selector calls PROFILE2.
    void Link(int profile, std::u16string_view path) {
        core::SetText(k8_->Profile(profile).linkedPath, path);
        k8_->SaveProfiles(profile);
        rig_.Form().UpdateProgramWatcher();
    }
    // A new program as the watcher reports it; the posted switches run meanwhile.
    void Starts(const QString& program, int64_t pid = 4242) {
        rig_.Watcher().Announce(plat::NewProgram{pid, 0, program});
        EXPECT_TRUE(rig_.Settle());
    }
    int MouseRate() {
        const auto memory = rig_.Memory();
        // An empty image gives -1, which no uint8_t rate equals, so a rate check fails instead of
        // reading past the end.
        return memory.empty() ? -1 : memory[0];
    }

    WindowRig rig_;
    TClassDeviceK8* k8_ = nullptr;
};

TEST_F(AutoSwitch, ALinkedProgramSwitchesTheMouseAndTheSelector) {
    Link(1, u"/opt/Games/Arena");
    EXPECT_TRUE(rig_.Watcher().Running());
    Starts(QStringLiteral("/opt/games/arena"));  // letter case differs
    EXPECT_EQ(k8_->activeProfile, 1);
    EXPECT_EQ(MouseRate(), core::kRate2000Hz);
    EXPECT_TRUE(rig_.Logged(QStringLiteral("profile selector: PROFILE2")));

    // A program linked to profiles 2 and 4 ends on 4; an unlinked one changes nothing.
    Link(3, u"/opt/Games/Arena");
    Starts(QStringLiteral("/opt/Games/Arena"));
    EXPECT_EQ(k8_->activeProfile, 3);
    EXPECT_EQ(MouseRate(), core::kRate4000Hz);
    Starts(QStringLiteral("/usr/bin/other"));
    EXPECT_EQ(k8_->activeProfile, 3);
}

// Runs `inside` while a modal window that `open` runs is up, then closes it with `close`.
void WhileOpen(const std::function<void()>& open, const std::function<void()>& inside,
               const std::function<void()>& close) {
    // The zero timer is queued before open() blocks, so it fires inside the modal window's own
    // event loop. Both lambdas hold these locals by reference, so open() must run that loop before
    // it returns. If done is still false after 5 seconds, the watchdog closes the window so that
    // the test can go on.
    bool done = false;
    QTimer::singleShot(0, [&] {
        inside();
        close();
        done = true;
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (!done)
            close();
    });
    watchdog.start(5000);
    open();
}

TEST_F(AutoSwitch, NothingSwitchesWhenItMustNot) {
    Link(1, u"/opt/games/arena");
    const int before = MouseRate();
    TFormUpdate update;
    const auto updateWindow = [&](const std::function<void()>& inside) {
        WhileOpen([&] { update.OpenUpdateWindow(false, false); }, inside,
                  [&] { testsupport::ClickControl(update.ProgressPage, QStringLiteral("Close")); });
    };
    const auto lightSync = [&](const std::function<void()>& inside) {
        WhileOpen([&] { rig_.Form().RunLightSyncDialog(); }, inside,
                  [&] { testsupport::ClickControl(rig_.Edit().Page(), QStringLiteral("Cancel")); });
    };
    // Wraps a plain on/off state in the same shape as the two window cases, so that the table can
    // treat them alike.
    const auto bracket = [](std::function<void()> enter, std::function<void()> leave) {
        return [enter, leave](const std::function<void()>& inside) {
            enter();
            inside();
            leave();
        };
    };
    struct Case {
        const char* what;
        std::function<void(const std::function<void()>&)> around;
        // Only the first case uses this process's own id; there the id alone must prevent the
        // switch.
        int64_t pid;
    } cases[] = {
        {"own window", bracket([] {}, [] {}), QCoreApplication::applicationPid()},
        {"firmware update",
         bracket([] { SetFirmwareUpdating(true); }, [] { SetFirmwareUpdating(false); }), 4242},
        {"main window locked",
         bracket([] { SetMainFormEnabled(false); }, [] { SetMainFormEnabled(true); }), 4242},
        {"update window open", updateWindow, 4242},
        {"light-sync dialog open", lightSync, 4242},
    };
    for (const auto& c : cases) {
        c.around([&] { Starts(QStringLiteral("/opt/games/arena"), c.pid); });
        // Starts has already settled inside the blocking state. Settling again after it ends would
        // expose a switch that was merely postponed.
        EXPECT_TRUE(rig_.Settle());
        EXPECT_EQ(k8_->activeProfile, 0) << c.what;
        EXPECT_EQ(MouseRate(), before) << c.what;
        EXPECT_TRUE(IsShellHookActive()) << "back on after: " << c.what;
    }
}

// The link is made once and survives the unplugging: the watcher must stop with the last device
// and run again for the new pair without another Link.
TEST_F(AutoSwitch, TheWatcherFollowsDevicePresence) {
    Link(1, u"/opt/games/arena");
    ASSERT_TRUE(rig_.Watcher().Running());
    rig_.UnplugAll();
    EXPECT_FALSE(IsShellHookActive());
    EXPECT_FALSE(rig_.Watcher().Running());
    rig_.PlugNewPair();
    EXPECT_TRUE(rig_.Settle());
    EXPECT_TRUE(IsShellHookActive());
    EXPECT_TRUE(rig_.Watcher().Running());
}

}  // namespace
}  // namespace mainwindow
