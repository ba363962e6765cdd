// Desktop notifications against a stand-in notification service on the private session
// bus: the battery running low, a profile switched by a linked program, and no service.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTimer>
#include <fstream>
#include <vector>

#include "app/bus_service.h"
#include "app/notify_desktop.h"
#include "core/k8_profile.h"
#include "core/language_tables.h"
#include "device/device_k8.h"
#include "platform/ui/event_pump.h"
#include "tests/ctl/ctl_rig.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/wait_for.h"

namespace {

using mainwindow::WindowRig;

// The arguments of one Notify call that the tests look at; the others are dropped.
struct Shown {
    uint replacesId;
    QString summary;
    QString body;
    int timeout;
};

// The class info gives the slots the interface name that notification clients call. As a Q_OBJECT
// in a .cpp file, the class needs the .moc include at the end.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Shown> shown;

public Q_SLOTS:
    // The parameter types and their order form the D-Bus signature, so the unused ones must stay
    // or calls will no longer match.
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int timeout) {
        shown.push_back({replacesId, summary, body, timeout});
        // The entry is already added, so the first id is 40 + 1 = 41 and the next 42. No id is 0,
        // which in this protocol means "replaces nothing".
        return static_cast<uint>(40 + shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

// The stand-in on a connection of its own, as the desktop's service would be.
class StandIn {
public:
    StandIn() : bus_(QDBusConnection::connectToBus(ctltest::BusAddress(), "notifications")) {
        // The object is registered before the name, so whoever sees the service appear can already
        // call it.
        ok_ = bus_.registerObject("/org/freedesktop/Notifications", &service_,
                                  QDBusConnection::ExportAllSlots) &&
              bus_.registerService("org.freedesktop.Notifications");
    }
    // Undone in reverse, the name first. Dropping the connection lets the next StandIn open a new
    // one under the same name.
    ~StandIn() {
        bus_.unregisterService("org.freedesktop.Notifications");
        bus_.unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection::disconnectFromBus("notifications");
    }
    bool Ok() const { return ok_; }
    const std::vector<Shown>& List() const { return service_.shown; }
    // Waits for n notifications, then a little longer for any that should not come.
    bool Expect(std::size_t n) {
        QTimer poll;
        poll.start(10);
        plat::WaitUntil([&] { return service_.shown.size() >= n; }, 3000);
        // This condition is never true, so the full 150 ms pass and a surplus notification has
        // time to arrive.
        plat::WaitUntil([] { return false; }, 150);
        // The count runs from the construction of the StandIn, not from the last call: a test that
        // expected 1 and causes one more expects 2.
        return service_.shown.size() == n;
    }

private:
    QDBusConnection bus_;
    NotificationService service_;
    bool ok_ = false;
};

// Call it before rig.Start(), as the tests here do, so that the settings are there when the
// program comes up.
void WriteMainConfig(const WindowRig& rig, const std::string& text) {
    std::filesystem::create_directories(rig.ConfigDir());
    std::ofstream(rig.ConfigDir() / "config_main.ini") << text;
}

// The mouse on the receiver, reporting these levels one after the other.
void ReportBattery(WindowRig& rig, std::initializer_list<int> levels) {
    rig.Control("wireless");
    ASSERT_TRUE(testsupport::WaitFor([&] { return rig.Bus().PluggedIds().size() == 1; }));
    ASSERT_TRUE(rig.Settle());
    for (int level : levels) {
        rig.Control("battery " + std::to_string(level));
        // Waiting for each level to arrive keeps a later one from overtaking it; a skipped level
        // would change which warnings are due. A failed ASSERT leaves only this helper, and the
        // test itself goes on.
        ASSERT_TRUE(testsupport::WaitFor([&] { return rig.Form().Bus()->Battery(0) == level; }))
            << level;
    }
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test body.
#define SKIP_WITHOUT_BUS()                       \
    do {                                         \
        if (ctltest::BusAddress().isEmpty())     \
            GTEST_SKIP() << "needs dbus-daemon"; \
    } while (0)

// In the first row 14 warns, 12 is the same discharge, 4 sets off the urgent warning, and 30 arms
// both again so that the second 14 warns. In the fifth row 9 is not enough to arm the urgent
// warning again, but 12 is.
TEST(BatteryAlarm, WarnsOncePerDischargeBelowFifteenAndAgainBelowFive) {
    struct Case {
        std::vector<int> levels;
        std::vector<int> warnings;  // the level of each report that warns
    };
    const Case cases[] = {
        {{40, 14, 12, 4, 30, 14}, {14, 4, 14}},
        {{3}, {3}},                    // straight below both: one warning, the urgent one
        {{14, 15, 14, 16, 14}, {14}},  // wavering at the threshold warns once
        {{14, 25, 14}, {14, 14}},      // charged above the margin: a new discharge
        {{4, 9, 4, 12, 4}, {4, 4}},    // back at 10 % arms the urgent warning again
        {{100, 80, 60}, {}},
    };
    for (const Case& c : cases) {
        // The alarm remembers earlier reports, so each case needs a new one.
        BatteryAlarm alarm;
        std::vector<int> warned;
        for (int level : c.levels) {
            if (alarm.Report(level))
                warned.push_back(level);
        }
        EXPECT_EQ(warned, c.warnings) << ::testing::PrintToString(c.levels);
    }
}

// Takes the first row of the table above through the whole program, from the mouse's reports to
// the text on the bus.
TEST(Notifications, BatterySequenceGivesExactlyThreeWithTheDeviceAndLevel) {
    SKIP_WITHOUT_BUS();
    StandIn service;
    ASSERT_TRUE(service.Ok());
    WindowRig rig;
    rig.Start();
    ReportBattery(rig, {40, 14, 12, 4, 30, 14});
    ASSERT_TRUE(service.Expect(3)) << service.List().size();
    const int levels[] = {14, 4, 14};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(service.List()[i].summary, QStringLiteral("Battery low"));
        EXPECT_EQ(service.List()[i].body,
                  QStringLiteral("Harrow 800: battery at %1 %").arg(levels[i]));
    }
}

TEST(Notifications, NothingWhileTheMouseIsOnTheCable) {
    SKIP_WITHOUT_BUS();
    StandIn service;
    ASSERT_TRUE(service.Ok());
    WindowRig rig;
    rig.Start();
    rig.Control("battery 4");  // wired: the receiver does not report it
    ASSERT_TRUE(rig.Settle());
    // With 0 the first wait in Expect ends at once, so only the 150 ms of listening count.
    EXPECT_TRUE(service.Expect(0));
}

TEST(Notifications, InTheUsersLanguageAndOffWhenTheSettingSaysSo) {
    SKIP_WITHOUT_BUS();
    StandIn service;
    ASSERT_TRUE(service.Ok());
    {
        // The block ends the first window before the second starts. The service outlives both, and
        // its list keeps the one German entry.
        WindowRig rig;
        WriteMainConfig(rig, "[Setting]\nLanguage=4\n");
        rig.Start();
        ReportBattery(rig, {10});
        ASSERT_TRUE(service.Expect(1));
        EXPECT_EQ(service.List()[0].summary, QStringLiteral("Akku schwach"));
        EXPECT_EQ(service.List()[0].body, QStringLiteral("Harrow 800: Akku bei 10 %"));
    }
    WindowRig rig;
    WriteMainConfig(rig, "[Notifications]\nBatteryLow=0\n");
    rig.Start();
    ReportBattery(rig, {10, 3});
    // Levels 10 and 3 would give two warnings with the setting on, so a total still at 1 shows
    // that it is off.
    EXPECT_TRUE(service.Expect(1)) << "none more";
}

class GameSwitch : public ::testing::Test {
protected:
    // Profiles count from 0 here, so Link(1, ...) belongs to PROFILE2. The watcher is updated
    // last, when the new path is already in the profile.
    void Link(int profile, std::u16string_view path) {
        auto* k8 = TClassDeviceK8::Instance();
        core::SetText(k8->Profile(profile).linkedPath, path);
        k8->SaveProfiles(profile);
        rig_.Form().UpdateProgramWatcher();
    }
    // No program is really started; the watcher is just told of one.
    void Starts(const QString& program) {
        rig_.Watcher().Announce(plat::NewProgram{4242, 0, program});
        EXPECT_TRUE(rig_.Settle());
    }
    WindowRig rig_;
};

TEST_F(GameSwitch, ALinkedProgramsSwitchShowsOneThatReplacesTheLast) {
    SKIP_WITHOUT_BUS();
    StandIn service;
    ASSERT_TRUE(service.Ok());
    rig_.Start();
    rig_.Watcher().AllowStart();
    Link(1, u"/opt/games/arena");
    Link(2, u"/opt/games/racer");
    Starts(QStringLiteral("/opt/games/arena"));
    ASSERT_TRUE(service.Expect(1));
    EXPECT_EQ(service.List()[0].summary, QStringLiteral("Profile switched"));
    EXPECT_EQ(service.List()[0].body, QStringLiteral("PROFILE2 for arena"));
    EXPECT_EQ(service.List()[0].replacesId, 0u);
    EXPECT_GT(service.List()[0].timeout, 0) << "shown briefly";
    // A switch of the user's own (or by harrow800ctl) shows nothing.
    rig_.Form().SwitchProfileMessage(0, GetApplicationHandle());
    Starts(QStringLiteral("/opt/games/racer"));
    ASSERT_TRUE(service.Expect(2));
    EXPECT_EQ(service.List()[1].body, QStringLiteral("PROFILE3 for racer"));
    EXPECT_EQ(service.List()[1].replacesId, 41u) << "the id the service gave the first";
}

// No StandIn is made, so nobody owns the service name. Both levels are due a warning, which gives
// two attempts for a single log line.
TEST(Notifications, WithoutAServiceTheProgramRunsOnAndTheLogSaysSoOnce) {
    SKIP_WITHOUT_BUS();
    WindowRig rig;
    rig.Start();
    ReportBattery(rig, {10, 3});
    QTimer poll;
    poll.start(10);
    ASSERT_TRUE(plat::WaitUntil(
        [&] { return rig.Logged(QStringLiteral("[Notify] no notification service")); }, 3000));
    // Leaves time for a second log line, which the count below would then catch.
    plat::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(rig.LoggedCount(QStringLiteral("[Notify] no notification service")), 1);
    EXPECT_EQ(rig.Form().Bus()->Battery(0), 3);
    // The child inherits the private bus address, and RunCtl keeps the event loop running so that
    // the window in this process can answer it.
    const ctltest::CtlRun list = ctltest::RunCtl({"list", "--json"});
    EXPECT_EQ(list.exitCode, 0) << "the program still serves: " << list.err.toStdString();
}

}  // namespace

#include "notify_test.moc"
