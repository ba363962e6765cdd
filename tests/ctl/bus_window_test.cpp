// harrow800ctl talking to the window built in this process, over the private session bus:
// a change shows on the page, is in the profile file, and leaves the mouse holding exactly
// what the same change made on the page and applied leaves there; and the interface holds
// the window's rules (firmware update, modal window, a mouse that goes away).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "app/bus_service.h"
#include "core/action_catalogue.h"
#include "core/k8_ids.h"
#include "core/k8_profile.h"
#include "device/device_k8.h"
#include "device/pages/k8_pages.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_firmware.h"
#include "skin/skin.h"
#include "tests/ctl/ctl_rig.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/menu_picker.h"
#include "tests/support/wait_for.h"

namespace {

using ctltest::RunCtl;
using mainwindow::WindowRig;

constexpr int kCopyAction = 23;  // "Copy" in the catalogue

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and the test would go on. The do-while makes it one statement.
#define SKIP_WITHOUT_BUS()                       \
    do {                                         \
        if (ctltest::BusAddress().isEmpty())     \
            GTEST_SKIP() << "needs dbus-daemon"; \
    } while (0)

// Pages belong to the first device, so a window must have been started before this is called.
TSkin* Page(int page) {
    return GetDevice(0)->pages[page];
}

// A control that is not found gives a readable text, so the comparison fails with a message
// instead of a null pointer being followed.
QString Caption(int page, const char* control) {
    TSkinButton* c = FindControl(Page(page), QLatin1String(control));
    return c ? c->Caption : QStringLiteral("<none>");
}

// The cast is unchecked and relies on the K8 device handing out a K8Pages object.
K8Pages& Pages() {
    return *static_cast<K8Pages*>(TClassDeviceK8::Instance()->Pages());
}

// Reads the profile as it stands on disk, not the copy held by the window. A file that cannot be
// opened yields no bytes, so callers check the result before using it.
std::optional<core::ProfileImage> ProfileFile(const WindowRig& rig, int n) {
    std::ifstream in(rig.ConfigDir() / core::ProfileFileName(n), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return core::ProfileImage::FromFileBytes(bytes);
}

// Starts a window, lets `change` act on it, and returns the mouse's memory afterwards.
std::vector<uint8_t> MemoryAfter(const std::function<void(WindowRig&)>& change) {
    // Every call gets a rig of its own that ends with the function. The two ways of making a
    // change therefore do not build on each other, and their memories can be compared byte for
    // byte.
    WindowRig rig;
    rig.Start();
    EXPECT_TRUE(rig.Form().Bus() && rig.Form().Bus()->Registered());
    change(rig);
    // Settling comes before the memory is read; otherwise a write still under way could be missed.
    EXPECT_TRUE(rig.Settle());
    return rig.Memory();
}

// Picks the assignment out of a memory dump: key blocks lie one after the other from the key
// area's start, and each begins with its assignment. A dump too short for the whole area gives a
// default assignment instead of a read past its end.
core::ButtonAssignment KeyBlockAssignment(const std::vector<uint8_t>& memory, int key) {
    if (memory.size() < core::K8KeyAreaAddress + core::kKeyAreaSize)
        return {};
    const std::size_t at = core::K8KeyAreaAddress + key * core::KeyBlock::kSize;
    return core::ButtonAssignment::Decode(std::span<const uint8_t, core::ButtonAssignment::kSize>(
        memory.data() + at, core::ButtonAssignment::kSize));
}

// Presses the window's own Apply and waits until the rig has settled, so that callers can look at
// the memory directly afterwards.
void ApplyClick(WindowRig& rig) {
    rig.Click(rig.Form().MainSkin, QStringLiteral("Apply"));
    EXPECT_TRUE(rig.Settle());
}

// Sets the position and then calls the page's click handler itself, in place of a drag. Any page
// other than the DPI page goes to the backlight handler, so a further page with track bars needs
// its own branch. A missing control ends this helper but not the calling test.
void MoveTrackBar(int page, const char* control, int position) {
    TSkinButton* c = FindControl(Page(page), QLatin1String(control));
    ASSERT_NE(c, nullptr) << control;
    c->TrackPosition = position;
    if (page == kK8PageDpi)
        Pages().DpiClick(Page(page), c);
    else
        Pages().BacklightClick(Page(page), c);
}

TEST(CtlThroughTheProgram, ButtonFunctionIsWhatPickingItInTheMenuAndApplyingWrites) {
    SKIP_WITHOUT_BUS();
    const auto byCtl = MemoryAfter([](WindowRig& rig) {
        // Buttons count from 0 on the command line, as they do in records[4] and
        // KeyBlockAssignment, while the control on the page is named one higher.
        const ctltest::CtlRun run = RunCtl({"set", "button", "4", "Copy"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Button 4 is the fifth on the page (the page numbers them so).
        EXPECT_EQ(Caption(kK8PageAssignment, "Btn5"), GetLanguageText(36));
        // Without --no-apply the command also saves, so the file is checked while the window is
        // still running.
        const auto file = ProfileFile(rig, 0);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->records[4].assignment, core::ActionEntry(kCopyAction));
    });
    const auto byMenu = MemoryAfter([](WindowRig& rig) {
        rig.Form().ShowPage(kK8PageAssignment);
        // Set up before the click, because it answers the next popup that opens and the click is
        // what opens it.
        testmenu::PickFromNextPopup(
            [](QMenu* menu) { return testmenu::FindItem(menu, QStringLiteral("Copy")); });
        rig.Click(Page(kK8PageAssignment), QStringLiteral("Btn5"));
        ApplyClick(rig);
    });
    // The full size is required first: two empty dumps would also compare equal.
    ASSERT_EQ(byCtl.size(), 65536u);
    // Shows that the menu way really wrote Copy. Without this, the comparison below would also
    // pass if neither way had changed anything.
    EXPECT_EQ(KeyBlockAssignment(byMenu, 4), core::ActionEntry(kCopyAction));
    EXPECT_TRUE(byCtl == byMenu) << "the mouse's memory differs";
}

TEST(CtlThroughTheProgram, DpiStageIsWhatTheTrackBarAndApplyWrite) {
    SKIP_WITHOUT_BUS();
    const auto byCtl = MemoryAfter([](WindowRig& rig) {
        // Stages count from 1 on the command line, unlike buttons: stage 2 is dpiStages[1] and the
        // control "DPI2 Edit". Its 1200 DPI is stored as index 5, the same number the track bar is
        // moved to below.
        const ctltest::CtlRun run = RunCtl({"set", "dpi", "2", "1200"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(Caption(kK8PageDpi, "DPI2 Edit"), QStringLiteral("1200"));
        const auto file = ProfileFile(rig, 0);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->settings.dpiStages[1].dpiIndex, 5);
    });
    const auto byPage = MemoryAfter([](WindowRig& rig) {
        rig.Form().ShowPage(kK8PageDpi);
        MoveTrackBar(kK8PageDpi, "DPI2 TrackBar", 5);
        ApplyClick(rig);
    });
    // Stages start at byte 6 of the settings block and take 5 bytes each, with the DPI index as
    // the second byte. Stage 2 is therefore at 6 + 5 + 1 = 12.
    EXPECT_EQ(byPage[core::K8SettingsAddress + 6 + 1 * 5 + 1], 5) << "stage 2's DPI index";
    EXPECT_TRUE(byCtl == byPage) << "the mouse's memory differs";
}

TEST(CtlThroughTheProgram, LightingIsWhatTheEffectMenuTrackBarsAndApplyWrite) {
    SKIP_WITHOUT_BUS();
    const auto byCtl = MemoryAfter([](WindowRig& rig) {
        const ctltest::CtlRun run =
            RunCtl({"set", "light", "breathe", "--speed", "2", "--brightness", "1"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(Caption(kK8PageBacklight, "Backlight Effect"), GetLanguageText(128));
        const auto file = ProfileFile(rig, 0);
        ASSERT_TRUE(file);
        // The top bit of the effect byte is the multi-colour flag, so it is masked off before the
        // effect number is compared.
        EXPECT_EQ(file->settings.lightEffect & 0x7F, 3);
    });
    const auto byPage = MemoryAfter([](WindowRig& rig) {
        rig.Form().ShowPage(kK8PageBacklight);
        testmenu::PickFromNextPopup([](QMenu* menu) {
            // Looks the item up by the same language text the page shows for the effect, so the
            // test does not depend on its place in the menu.
            for (QAction* a : menu->actions()) {
                if (a->text() == GetLanguageText(128))
                    return a;
            }
            // The cast gives both returns the type QAction*, which a lambda without a declared
            // return type needs.
            return static_cast<QAction*>(nullptr);
        });
        rig.Click(Page(kK8PageBacklight), QStringLiteral("Backlight Effect"));
        // Effect, speed and brightness are all set before the single Apply, just as the command
        // line sends them in one call.
        MoveTrackBar(kK8PageBacklight, "Light Speed TrackBar", 2);
        MoveTrackBar(kK8PageBacklight, "Light Bright TrackBar", 1);
        ApplyClick(rig);
    });
    // The effect is byte 3 of the settings block. Checking it separately makes sure that the page
    // way did select the effect before the two memories are compared.
    EXPECT_EQ(byPage[core::K8SettingsAddress + 3] & 0x7F, 3) << "the effect";
    EXPECT_TRUE(byCtl == byPage) << "the mouse's memory differs";
}

class CtlWindow : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here keeps the test body from running, so the bodies can rely on a
    // started window whose bus service is registered.
    void SetUp() override {
        if (ctltest::BusAddress().isEmpty())
            GTEST_SKIP() << "needs dbus-daemon";
        rig_.Start();
        ASSERT_TRUE(rig_.Form().Bus() && rig_.Form().Bus()->Registered());
    }
    WindowRig rig_;
};

TEST_F(CtlWindow, ShowJsonIsTheProgramsStateAndParses) {
    // The window counts profiles from 0, so index 2 must appear as number 3 in the output.
    // Choosing one other than the first shows that the answer comes from the window's state.
    rig_.Form().SelectProfile(2, 0);
    const ctltest::CtlRun run = RunCtl({"show", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    // Stops here if the text does not parse, because an empty document would answer every lookup
    // below with a default value.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    const QJsonObject show = doc.object();
    EXPECT_EQ(show["device"]["connection"].toString(), QStringLiteral("wired"));
    EXPECT_EQ(show["device"]["shown_profile"].toInt(), 3);
    EXPECT_EQ(show["profile"]["number"].toInt(), 3) << "the window's shown profile";
    EXPECT_EQ(show["profiles"].toArray().size(), 5);
    EXPECT_EQ(show["profile"]["buttons"].toArray().size(), 8);
    EXPECT_EQ(show["profile"]["buttons"][0]["function"].toString(), QStringLiteral("MouseBtnLeft"));
}

TEST_F(CtlWindow, AStartWithItsOwnMouseOptionsStillGoesThroughTheProgram) {
    // Names a memory file that does not exist yet. If the command opened a simulated mouse of its
    // own, this file would appear; instead the rate must land in the window's mouse.
    const auto otherMemory = rig_.Root() / "other-mouse.bin";
    const ctltest::CtlRun run =
        RunCtl({"--simulate", "--sim-memory", QString::fromStdString(otherMemory.string()), "set",
                "rate", "2000"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(rig_.Memory()[core::K8SettingsAddress], core::kRate2000Hz);
    EXPECT_FALSE(std::filesystem::exists(otherMemory)) << "no second mouse was opened";
}

TEST_F(CtlWindow, NoApplyLeavesTheChangeInTheShownProfileOnly) {
    const auto before = rig_.Memory();
    const ctltest::CtlRun run = RunCtl({"set", "button", "4", "Copy", "--no-apply"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Caption(kK8PageAssignment, "Btn5"), GetLanguageText(36));
    // Gives a write that should not happen the time to show up before the memory is compared.
    EXPECT_TRUE(rig_.Settle());
    EXPECT_TRUE(rig_.Memory() == before) << "nothing written to the mouse";
    const auto file = ProfileFile(rig_, 0);
    ASSERT_TRUE(file);
    // The change is on the page but not yet in the file, so at this point the shown profile and
    // the saved one differ.
    EXPECT_NE(file->records[4].assignment, core::ActionEntry(kCopyAction)) << "nor saved";
    // The window's own Apply then writes it.
    ApplyClick(rig_);
    EXPECT_EQ(KeyBlockAssignment(rig_.Memory(), 4), core::ActionEntry(kCopyAction));
}

TEST_F(CtlWindow, NothingReachesTheMouseWhileItsFirmwareIsUpdated) {
    const auto before = rig_.Memory();
    // The flag is set by hand, with no real update running, and cleared right after the call so
    // that the window is back to normal before the results are checked.
    SetFirmwareUpdating(true);
    const ctltest::CtlRun run = RunCtl({"set", "rate", "2000"});
    SetFirmwareUpdating(false);
    // Exit code 2 is what the command returns when the window turns a request down; the text on
    // stderr then tells which rule applied.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("firmware"))) << run.err.toStdString();
    EXPECT_TRUE(rig_.Memory() == before);
    // Reading stays possible.
    SetFirmwareUpdating(true);
    EXPECT_EQ(RunCtl({"show"}).exitCode, 0);
    SetFirmwareUpdating(false);
}

TEST_F(CtlWindow, AChangeWhileAModalWindowIsOpenIsRefused) {
    // Declared outside the timer's function because the click below does not return until the
    // dialog is closed. The command runs inside that click, and its result is checked after it.
    ctltest::CtlRun run;
    bool ran = false;
    // Runs inside the profile manager's modal loop, then closes it.
    QTimer::singleShot(50, [&] {
        run = RunCtl({"set", "button", "4", "Copy"});
        ran = true;
        // Closes the dialog, which lets the blocked click return.
        rig_.Edit().Finish(2);
    });
    // If the dialog is still open after 20 seconds it is closed anyway, so the test ends instead
    // of hanging in the modal loop.
    QTimer::singleShot(20000, [&] { rig_.Edit().Finish(2); });  // watchdog
    rig_.Click(rig_.Form().MainSkin, QStringLiteral("Profile Management"));
    ASSERT_TRUE(ran) << "the profile manager did not open";
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("dialog"))) << run.err.toStdString();
    // The refused change must not have reached the page either; the same command then succeeds, so
    // the open dialog was the one thing in its way.
    EXPECT_NE(Caption(kK8PageAssignment, "Btn5"), GetLanguageText(36));
    EXPECT_EQ(RunCtl({"set", "button", "4", "Copy"}).exitCode, 0) << "once it is closed";
}

TEST_F(CtlWindow, AChangeWhileTheWindowWritesTheMouseIsRefused) {
    rig_.Form().ShowPage(kK8PageAssignment);
    ctltest::CtlRun run;
    bool ran = false;
    // Fires in the first wait of the window's own write, while the main window is locked.
    QTimer::singleShot(0, [&] {
        ran = true;
        // Checks the timing the test depends on: if the window were not locked yet, a refusal
        // below would prove nothing about a write in progress.
        EXPECT_FALSE(IsMainFormEnabled()) << "the write has begun";
        run = RunCtl({"set", "rate", "2000"});
    });
    // Changes the shown profile directly, so that the Apply below has a new rate to write. It
    // differs from the 2000 Hz the command asks for, and the memory tells at the end whose value
    // arrived.
    TClassDeviceK8::Instance()->Profile(0).settings.reportRate = core::kRate4000Hz;
    ApplyClick(rig_);
    ASSERT_TRUE(ran);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("busy"))) << run.err.toStdString();
    EXPECT_EQ(rig_.Memory()[core::K8SettingsAddress], core::kRate4000Hz) << "the window's write";
}

TEST_F(CtlWindow, AMouseThatGoesAwayMidWriteEndsTheCallAndKeepsTheProfile) {
    // Arms the simulated mouse before the command runs, so that it disappears while the change is
    // being written.
    rig_.Control("fault vanish 3");
    const ctltest::CtlRun run = RunCtl({"set", "button", "4", "Copy"});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("went away"))) << run.err.toStdString();
    const auto file = ProfileFile(rig_, 0);
    ASSERT_TRUE(file);
    // The profile file holds the new function although the mouse did not take the whole write, so
    // the change is not lost with the connection.
    EXPECT_EQ(file->records[4].assignment, core::ActionEntry(kCopyAction));
    EXPECT_TRUE(rig_.Settle());
    // With the mouse gone even a reading command fails, whereas during a firmware update it still
    // works.
    const ctltest::CtlRun after = RunCtl({"show"});
    EXPECT_EQ(after.exitCode, 2) << "no mouse now: " << after.err.toStdString();
}

TEST_F(CtlWindow, AWriteTheMouseRefusesExitsWithThree) {
    rig_.Control("fault fail-writes 1");
    const ctltest::CtlRun run = RunCtl({"set", "rate", "4000"});
    // Code 3 stands apart from 2: the mouse was there and the request was accepted, but the write
    // to it failed.
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
}

TEST_F(CtlWindow, BadInputNamesWhatIsValid) {
    // Taken before the loop and dereferenced at the end, so it has to exist first.
    const auto before = ProfileFile(rig_, 0);
    ASSERT_TRUE(before);
    for (const ctltest::BadInput& bad : ctltest::BadInputs()) {
        // Each entry brings its own arguments, exit code and part of the message. The arguments
        // are added to every failure text, since all entries run in the same test.
        const ctltest::CtlRun run = RunCtl(bad.args);
        EXPECT_EQ(run.exitCode, bad.exitCode) << bad.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(bad.message))
            << bad.args.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    // Settling first makes sure that a save started late by one of the bad inputs would be seen in
    // the file.
    EXPECT_TRUE(rig_.Settle());
    const auto file = ProfileFile(rig_, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->settings, before->settings) << "no refused setting reached the profile";
}

// Hears one signal of the device object on a connection of its own.
class SignalEar : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantList> heard;
    // Runs after the arguments are stored, so a handler that looks at heard already finds the
    // signal that called it.
    std::function<void()> onHeard;
public Q_SLOTS:
    // Each slot has the argument types of the signal it is connected to and turns them into one
    // list, so tests can compare signals of different kinds in the same way.
    void Progress(int position, int maximum) { Heard({position, maximum}); }
    // Stores the path as plain text, which compares directly with BusDevicePath.
    void Path(const QDBusObjectPath& path) { Heard({path.path()}); }
    void Level(int level) { Heard({level}); }
    void Switched(int profile, const QString& program) { Heard({profile, program}); }

private:
    void Heard(QVariantList args) {
        heard.push_back(std::move(args));
        if (onHeard)
            onHeard();
    }
};

// Listens on a connection separate from the window's, so what it hears has really travelled over
// the bus. The connection has a fixed name: a second Listener alive at the same time would share
// it, and the first one destroyed would disconnect both.
class Listener {
public:
    Listener() : bus_(QDBusConnection::connectToBus(ctltest::BusAddress(), "listener")) {}
    ~Listener() { QDBusConnection::disconnectFromBus("listener"); }
    // Takes the slot as a SLOT() string that must match one of SignalEar's slots. The result is
    // false if the connection could not be made, so callers assert it; otherwise they would wait
    // for signals that cannot arrive.
    bool Listen(const QString& path, const char* interface, const char* signal, const char* slot) {
        return bus_.connect(QLatin1String(kBusServiceName), path, QLatin1String(interface),
                            QLatin1String(signal), &ear, slot);
    }
    // n is the total heard since the Listener was made, not the number of new signals. The running
    // timer produces an event every 10 ms, so the condition is looked at again even when nothing
    // else happens.
    bool WaitFor(std::size_t n) {
        QTimer poll;
        poll.start(10);
        return plat::WaitUntil([&] { return ear.heard.size() >= n; }, 5000);
    }
    SignalEar ear;

private:
    QDBusConnection bus_;
};

TEST_F(CtlWindow, FirmwareUpdateShowsProgressAndRefusesChangesMeanwhile) {
    // The version given here, 0x0030, is the one the test waits for after the restart.
    const auto image = sim::MakeK8FirmwareImage(8192, 0x0030);
    const auto file = rig_.Root() / "CB4L17-004-APP-ENC-V30.bin";
    ASSERT_TRUE(plat::WriteFileAtomic(file, image));
    Listener listener;
    ASSERT_TRUE(listener.Listen(BusDevicePath(0), kBusDeviceInterface, "FirmwareProgress",
                                SLOT(Progress(int, int))));
    // Asked while the loader writes, from the progress signal's handler.
    ctltest::CtlRun during;
    // Waits for the second progress signal, so that the update is well under way. An exit code
    // other than -1 means that the inner call has already returned and is not repeated.
    listener.ear.onHeard = [&] {
        if (during.exitCode != -1 || listener.ear.heard.size() < 2)
            return;
        during = RunCtl({"set", "rate", "2000"});
    };
    const ctltest::CtlRun run =
        RunCtl({"firmware", QString::fromStdString(file.string())}, {}, 120000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_GE(listener.ear.heard.size(), 2u) << "progress was reported";
    // The last signal has to carry a position equal to its maximum.
    const QVariantList last = listener.ear.heard.back();
    EXPECT_EQ(last[0].toInt(), last[1].toInt()) << "the bar ends full";
    EXPECT_EQ(during.exitCode, 2) << during.err.toStdString();
    EXPECT_TRUE(during.err.contains(QStringLiteral("firmware"))) << during.err.toStdString();
    // The mouse restarts with the new firmware and comes back through hot-plug.
    QTimer poll;
    poll.start(10);
    // Both conditions are needed: before the restart the mouse is connected but still reports its
    // old version. The device is looked up afresh at each check instead of being kept across the
    // reconnect.
    ASSERT_TRUE(plat::WaitUntil(
        [] { return GetDevice(0)->IsConnected() && GetDevice(0)->firmwareVersion == 0x0030; },
        20000))
        << GetDevice(0)->firmwareVersion;
    ASSERT_TRUE(rig_.Settle());
    const auto memory = rig_.Memory();
    // Stops before the index below is used on an empty dump.
    ASSERT_FALSE(memory.empty());
    // The rate refused during the update must not be written later either, once the mouse is back.
    EXPECT_NE(memory[core::K8SettingsAddress], core::kRate2000Hz);
}

TEST_F(CtlWindow, SignalsWhenTheDeviceGoesAndComesAndTheProfileSwitches) {
    // One ear collects all three signals in a single list, so the indexes below also check the
    // order in which they arrive.
    Listener listener;
    for (const char* signal : {"DeviceAdded", "DeviceRemoved"})
        ASSERT_TRUE(listener.Listen(QLatin1String(kBusManagerPath), kBusManagerInterface, signal,
                                    SLOT(Path(QDBusObjectPath))));
    ASSERT_TRUE(listener.Listen(BusDevicePath(0), kBusDeviceInterface, "ProfileSwitched",
                                SLOT(Switched(int, QString))));
    // The command and the signal count profiles from 1, while activeProfile counts from 0: 3 here
    // is 2 there.
    ASSERT_EQ(RunCtl({"profile", "3"}).exitCode, 0);
    ASSERT_TRUE(listener.WaitFor(1));
    EXPECT_EQ(listener.ear.heard[0], (QVariantList{3, QString()}));
    EXPECT_EQ(TClassDeviceK8::Instance()->activeProfile, 2);
    rig_.UnplugAll();
    ASSERT_TRUE(listener.WaitFor(2));
    EXPECT_EQ(listener.ear.heard[1], QVariantList{BusDevicePath(0)});
    // The new pair is announced under the same path as the mouse that left, so a client can find
    // it again where it was.
    rig_.PlugNewPair();
    ASSERT_TRUE(listener.WaitFor(3));
    EXPECT_EQ(listener.ear.heard[2], QVariantList{BusDevicePath(0)});
}

TEST_F(CtlWindow, AMouseOnItsReceiverIsListedWithItsBatteryAndTakesNoSettings) {
    rig_.Control("wireless");
    // Waits until one device is left on the simulated bus before going on, because the switch to
    // wireless does not have to be complete when the control call returns.
    ASSERT_TRUE(testsupport::WaitFor([&] { return rig_.Bus().PluggedIds().size() == 1; }));
    ASSERT_TRUE(rig_.Settle());
    rig_.Control("battery 55");
    // Waits for the value at the window's bus object, the place the command reads it from. Listing
    // earlier could still show an older level.
    ASSERT_TRUE(testsupport::WaitFor([&] { return rig_.Form().Bus()->Battery(0) == 55; }));
    const ctltest::CtlRun list = RunCtl({"list", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QJsonObject devices = QJsonDocument::fromJson(list.out.toUtf8()).object();
    // The count is asserted before the first element is used.
    ASSERT_EQ(devices["devices"].toArray().size(), 1) << list.out.toStdString();
    const QJsonObject d = devices["devices"][0].toObject();
    EXPECT_EQ(d["connection"].toString(), QStringLiteral("wireless"));
    EXPECT_EQ(d["battery"].toInt(), 55);
    // Over the receiver the mouse can be listed, but a change of settings is refused with a
    // message that points to the cable.
    const ctltest::CtlRun set = RunCtl({"set", "rate", "2000"});
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_TRUE(set.err.contains(QStringLiteral("cable"))) << set.err.toStdString();
}

TEST_F(CtlWindow, IntrospectionShowsBothInterfaces) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kBusServiceName), BusDevicePath(0),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    QString xml;
    bool done = false;
    // The call is asynchronous because the object that answers lives in this same process: events
    // have to be handled while the reply is awaited, and WaitUntil does that.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [&] {
        QDBusPendingReply<QString> reply = *watcher;
        // The text is copied out before done is set and before the watcher is given up for
        // deletion.
        xml = reply.value();
        done = true;
        watcher->deleteLater();
    });
    ASSERT_TRUE(plat::WaitUntil([&] { return done; }, 5000));
    // Looks for one interface name, two methods and three signals in the XML, as a client that
    // browses the bus would see them.
    for (const char* name : {"org.harrow800.harrow800.Device", "SetButton", "SwitchProfile",
                             "BatteryChanged", "ProfileSwitched", "FirmwareProgress"})
        EXPECT_TRUE(xml.contains(QLatin1String(name))) << name;
}

TEST_F(CtlWindow, AnotherUserIsRefused) {
    // Changing the user id takes root, so the test is skipped for an ordinary user or when setpriv
    // is not installed.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "needs root and setpriv to call as another user";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the runtime and state directories to a path that does not exist, so the child cannot
    // use those of the user running the test.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/nonexistent"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), QStringLiteral("/nonexistent"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                              ctltest::CtlPath(), "set", "rate", "2000"});
    ASSERT_TRUE(process.waitForStarted(5000));
    QTimer poll;
    poll.start(10);
    // Polls the state instead of calling waitForFinished, which would not run this thread's event
    // loop; the window the command talks to lives here and must be able to answer.
    ASSERT_TRUE(plat::WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Any non-zero code will do; the message shows that the refusal was about the user, and the
    // last check shows that the rate did not reach the mouse.
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("session's user"))) << err.toStdString();
    EXPECT_NE(rig_.Memory()[core::K8SettingsAddress], core::kRate2000Hz);
}

}  // namespace

#include "bus_window_test.moc"
