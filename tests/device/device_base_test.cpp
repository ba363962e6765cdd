/*
 * Exercises the device base class against a simulated mouse: connecting, commands with echoes,
 * feature reports, time limits, unplugging and page or profile state. A rig wires the mouse
 * through a bus to a controller, whose incoming reports are handed to the device object.
 * PollConnection has to succeed before a transfer can, as it checks the device out and reads its
 * identity. The Transport tests run once in this process and once over a socket, so both paths
 * must behave alike. Waiting tests rely on timers that fire while SendCommand is still waiting.
 */
#include "device/device_base.h"

#include <gtest/gtest.h>

#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/hid/simulator_bus.h"
#include "platform/hid/socket_bus.h"
#include "sim/socket_server.h"
#include "tests/device/test_device.h"
#include "tests/support/echo_model.h"
#include "tests/support/test_core_app.h"

namespace {

// The device object, its controller (registered as the host's) and a simulated mouse,
// either in this process or behind a socket server.
struct Rig {
    // The ids equal the defaults of TTestDevice, so its MatchDevice takes this mouse. The default
    // firmware 0x0099 is the highest version that class accepts.
    explicit Rig(bool throughSocket, uint16_t firmware = 0x0099) {
        TestCoreApp();
        mouse = std::make_shared<EchoModel>(0x1D57, 0x38D5, firmware);
        if (throughSocket) {
            path = TempSocketPath(dir);
            server = std::make_unique<sim::SocketServer>();
            // The server listens and holds the mouse before a bus is built on the same path, so
            // that enumeration can find it.
            server->Listen(path);
            handle = server->Plug(mouse);
            controller =
                std::make_unique<plat::HidController>(std::make_unique<plat::SocketBus>(path));
        } else {
            auto owned = std::make_unique<plat::SimulatorBus>();
            // The controller takes over the bus below; this plain pointer stays for later plugging
            // and unplugging.
            bus = owned.get();
            busId = bus->Plug(mouse);
            controller = std::make_unique<plat::HidController>(std::move(owned));
        }
        // Set before Enumerate, so that reports already have a receiver when devices appear. The
        // callback holds this rig's address.
        controller->OnDeviceData = [this](plat::HidDevice* d, uint8_t id, const uint8_t* data,
                                          uint16_t size) {
            device.DeliverInputReport(d, id, data, size);
        };
        controller->Enumerate();
        SetHidController(controller.get());
    }
    // The device is handed back while the controller still exists, and the host's pointer is
    // cleared before the controller it refers to is destroyed.
    ~Rig() {
        if (device.hidDevice != nullptr)
            controller->CheckIn(&device.hidDevice);
        SetHidController(nullptr);
    }
    void Unplug() {
        if (server) {
            server->Unplug(handle);
        } else {
            bus->Unplug(busId);
        }
    }
    void SettleUnplug() {
        plat::WaitUntil([this] { return !device.IsConnected(); }, 1000);
    }

    // The order of these members matters. They are destroyed from the bottom up: the device goes
    // before the controller, the controller before the server, and the process state last.
    ScopedProcessState state;
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<EchoModel> mouse;
    std::unique_ptr<sim::SocketServer> server;
    uint32_t handle = 0;
    // Owned by the controller and null in socket mode, so tests that use it directly must build
    // the rig with false.
    plat::SimulatorBus* bus = nullptr;
    uint64_t busId = 0;
    std::unique_ptr<plat::HidController> controller;
    TTestDevice device;
};

// The parameter goes straight to the rig: false for the bus in this process, true for the socket.
class Transport : public ::testing::TestWithParam<bool> {};

TEST_P(Transport, ConnectsAndReadsIdentity) {
    Rig rig(GetParam());
    // The poll reports changes: 1 for a new connection, 0 for no change, -1 for a lost device and
    // -100 when the first read of the settings fails.
    EXPECT_EQ(rig.device.PollConnection(), 1);
    EXPECT_TRUE(rig.device.IsConnected());
    EXPECT_EQ(rig.device.firmwareVersion, 0x99);
    EXPECT_EQ(rig.device.productName, QStringLiteral("Test Mouse"));
    EXPECT_EQ(rig.device.firmwareAccepted, 1);
    EXPECT_EQ(rig.device.connectionCount, 1);
    EXPECT_EQ(rig.device.connectedOnce, 1);
    EXPECT_EQ(rig.device.PollConnection(), 0);  // nothing changed
    EXPECT_EQ(rig.device.connectionCount, 1);
}

TEST_P(Transport, CommandLengthLimitAndFraming) {
    Rig rig(GetParam());
    ASSERT_EQ(rig.device.PollConnection(), 1);
    std::vector<uint8_t> payload(252);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i + 1);
    // The header takes 5 bytes, so 251 bytes of payload fill 256 and one more is refused. Nothing
    // may be written then, and the device must not stay busy.
    EXPECT_FALSE(rig.device.SendCommand(7, 0x1234, payload.data(), 252));
    EXPECT_TRUE(rig.mouse->writes.empty());
    EXPECT_EQ(rig.device.busy, 0);

    EXPECT_TRUE(rig.device.SendCommand(7, 0x1234, payload.data(), 251));
    ASSERT_EQ(rig.mouse->writes.size(), 1u);
    const auto& w = rig.mouse->writes[0];
    ASSERT_EQ(w.size(), 64u);  // only the output report length reaches the device
    // Report id, command, 16-bit argument with its low byte first, payload length, then the
    // payload.
    EXPECT_EQ(w[0], 4);
    EXPECT_EQ(w[1], 7);
    EXPECT_EQ(w[2], 0x34);
    EXPECT_EQ(w[3], 0x12);
    EXPECT_EQ(w[4], 251);
    EXPECT_EQ(w[5], 1);
    // Byte 63 is payload index 58, whose value is 59. The length byte still says 251 although the
    // rest is cut off.
    EXPECT_EQ(w[63], 59);
    EXPECT_EQ(rig.device.lastEcho, 7u);
    EXPECT_EQ(rig.device.busy, 0);
}

TEST_P(Transport, TransfersAreAtLeastTwoTicksApart) {
    Rig rig(GetParam());
    ASSERT_EQ(rig.device.PollConnection(), 1);
    const uint8_t data[4] = {1, 2, 3, 4};
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(rig.device.SetFeatureReport(65, data, 4));
    const auto& t = rig.mouse->featureTicks;
    ASSERT_EQ(t.size(), 20u);
    // Spacing is measured between neighbouring reports as the mouse recorded them, so a single
    // short gap fails even if the average is fine.
    for (std::size_t i = 1; i < t.size(); ++i)
        EXPECT_GE(t[i] - t[i - 1], 2u) << i;
}

TEST_P(Transport, FeatureReportsCheckTheAnswerId) {
    Rig rig(GetParam());
    ASSERT_EQ(rig.device.PollConnection(), 1);
    // Filled with 0xEE so that bytes written by the call can be told from the old ones.
    uint8_t data[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_TRUE(rig.device.GetFeatureReport(19, data, 3));
    EXPECT_EQ(data[0], 20);
    EXPECT_EQ(data[2], 22);
    // An empty length and a null buffer are refused although the device is connected.
    EXPECT_FALSE(rig.device.GetFeatureReport(19, data, 0));
    EXPECT_FALSE(rig.device.SetFeatureReport(19, nullptr, 3));

    rig.mouse->wrongFeatureId = true;
    uint8_t untouched[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(rig.device.GetFeatureReport(19, untouched, 3));
    // The answer's id must be checked before copying, so that a failed read leaves the caller's
    // buffer as it was.
    EXPECT_EQ(untouched[0], 0xEE);
}

TEST_P(Transport, AnswerThatIsNotAcceptedDoesNotEndTheWait) {
    Rig rig(GetParam());
    ASSERT_EQ(rig.device.PollConnection(), 1);
    for (auto echo : {EchoModel::Echo::ShortReport, EchoModel::Echo::OtherReportId}) {
        // The mouse now answers at once, but with a report that is too short or has another id.
        // Ending the wait on it would return before the timer below sends the proper echo.
        rig.mouse->echo = echo;
        // A correct echo follows later; only it may end the wait.
        QTimer::singleShot(300, [&] {
            std::vector<uint8_t> answer(64, 0);
            answer[0] = 4;
            answer[1] = 9;
            rig.mouse->Emit(answer);
        });
        const uint32_t start = plat::TickCount();
        EXPECT_TRUE(rig.device.SendCommand(9, 0, nullptr, 0));
        // The echo comes after 300 ms; 10 ms of slack are allowed for the timing.
        EXPECT_GE(plat::TickCount() - start, 290u);
    }
}

TEST_P(Transport, UnplugEndsAWaitAtOnceAndIsSeenOnce) {
    Rig rig(GetParam());
    ASSERT_EQ(rig.device.PollConnection(), 1);
    rig.mouse->echo = EchoModel::Echo::None;
    // With no echo the command would wait for the full 5000 ms. The timer can fire because the
    // wait keeps handling events.
    QTimer::singleShot(100, [&] { rig.Unplug(); });
    const uint32_t start = plat::TickCount();
    EXPECT_FALSE(rig.device.SendCommand(3, 0, nullptr, 0));
    EXPECT_LT(plat::TickCount() - start, 1000u);
    EXPECT_FALSE(rig.device.IsConnected());
    // The loss is reported by one poll, which also leaves the identity cleared and the device
    // pointer null. The next poll returns 0.
    EXPECT_EQ(rig.device.PollConnection(), -1);
    EXPECT_EQ(rig.device.firmwareVersion, -1);
    EXPECT_EQ(rig.device.productName, QString());
    EXPECT_EQ(rig.device.hidDevice, nullptr);
    EXPECT_EQ(rig.device.PollConnection(), 0);
    const uint8_t data[1] = {1};
    EXPECT_FALSE(rig.device.SetFeatureReport(32, data, 1));
}

TEST_P(Transport, FirmwareAboveTheMaximumRefusesEverything) {
    // 0x0100 is above the 0x99 limit of TTestDevice. The device still counts as connected, but
    // firmwareAccepted stays 0 and blocks transfers in both directions.
    Rig rig(GetParam(), 0x0100);
    EXPECT_EQ(rig.device.PollConnection(), 1);
    EXPECT_TRUE(rig.device.IsConnected());
    EXPECT_EQ(rig.device.firmwareAccepted, 0);
    EXPECT_FALSE(rig.device.SendCommand(1, 0, nullptr, 0));
    uint8_t data[1] = {0};
    EXPECT_FALSE(rig.device.GetFeatureReport(64, data, 1));
    EXPECT_FALSE(rig.device.SetFeatureReport(64, data, 1));
    EXPECT_TRUE(rig.mouse->writes.empty());
    EXPECT_TRUE(rig.mouse->featureTicks.empty());
    std::vector<uint8_t> report(63, 0);
    EXPECT_FALSE(rig.device.DeliverInputReport(rig.device.hidDevice, 4, report.data(), 63));
    // This report has the id and length that HandleInputReport accepts, so the zero shows it was
    // stopped before reaching that method.
    EXPECT_EQ(rig.device.inputCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(InProcessAndSocket, Transport, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Socket" : "InProcess"; });

TEST(TransportTiming, AnswerJustInsideTheTimeoutSucceedsAndNoAnswerFailsAtIt) {
    Rig rig(false);
    ASSERT_EQ(rig.device.PollConnection(), 1);
    // Late in the wait, with room for a loaded machine to wake up: the answer must be
    // handled before the deadline check, and a process woken late sees both at once.
    rig.mouse->echo = EchoModel::Echo::Delayed;
    // 50 ms before the 5000 ms limit that the second half of the test measures.
    rig.mouse->echoDelayMs = 4950;
    EXPECT_TRUE(rig.device.SendCommand(5, 0, nullptr, 0));

    rig.mouse->echo = EchoModel::Echo::None;
    const uint32_t start = plat::TickCount();
    EXPECT_FALSE(rig.device.SendCommand(6, 0, nullptr, 0));
    const uint32_t waited = plat::TickCount() - start;
    EXPECT_GE(waited, 5000u);
    // The upper bound leaves 200 ms for a late wake-up while still catching a wait that is
    // extended or started again.
    EXPECT_LT(waited, 5200u);
}

TEST(DeviceLifecycle, ReconnectDuringAWaitEndsItAtOnce) {
    Rig rig(false);
    ASSERT_EQ(rig.device.PollConnection(), 1);
    rig.mouse->echo = EchoModel::Echo::Delayed;
    rig.mouse->echoDelayMs = 400;
    // A hot-plug check inside the wait found the device anew.
    QTimer::singleShot(100, [&] { ++rig.device.connectionCount; });
    const uint32_t start = plat::TickCount();
    EXPECT_FALSE(rig.device.SendCommand(2, 0, nullptr, 0));
    // The echo is due at 400 ms, so a return before 350 ms shows that the changed count ended the
    // wait and not the answer.
    EXPECT_LT(plat::TickCount() - start, 350u);
    EXPECT_EQ(rig.device.transferConnection, rig.device.connectionCount);
}

TEST(DeviceLifecycle, FailedInitialReadReturnsTheDeviceAndRetries) {
    Rig rig(false);
    rig.device.readSucceeds = false;
    // The device was found, but its settings could not be read. It must be checked in again, or
    // the next poll could not take it.
    EXPECT_EQ(rig.device.PollConnection(), -100);
    EXPECT_EQ(rig.device.hidDevice, nullptr);
    EXPECT_FALSE(rig.controller->Devices()[0]->IsCheckedOut());
    rig.device.readSucceeds = true;
    EXPECT_EQ(rig.device.PollConnection(), 1);
    // The failed attempt counted as a connection too, so the successful one is the second.
    EXPECT_EQ(rig.device.connectionCount, 2);
}

TEST(DeviceLifecycle, InputOfOtherDevicesIsNotTaken) {
    Rig rig(false);
    ASSERT_EQ(rig.device.PollConnection(), 1);
    std::vector<uint8_t> report(63, 1);
    EXPECT_TRUE(rig.device.DeliverInputReport(rig.device.hidDevice, 4, report.data(), 63));
    // The data starts after the report id, and its first byte, here 1, is taken as the echoed
    // command.
    EXPECT_EQ(rig.device.lastEcho, 1u);
    auto other = std::make_shared<EchoModel>(0x1111, 0x2222);
    rig.bus->Plug(other);
    // The new device may not be listed immediately, so the test waits for the count before using
    // index 1.
    plat::WaitUntil([&] { return rig.controller->Count() == 2; }, 1000);
    plat::HidDevice* foreign = rig.controller->Devices()[1];
    EXPECT_FALSE(rig.device.DeliverInputReport(foreign, 4, report.data(), 63));
    EXPECT_FALSE(rig.device.DeliverInputReport(nullptr, 4, report.data(), 63));
}

TEST(DeviceLifecycle, TickReportCarriesTheTickCount) {
    Rig rig(false);
    // Must be set before the poll, because connecting already sends the report.
    rig.device.tickReportId = 9;
    ASSERT_EQ(rig.device.PollConnection(), 1);  // sends one at connection
    ASSERT_EQ(rig.mouse->features.size(), 1u);
    const auto& f = rig.mouse->features[0];
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0], 9);
    // One id byte is followed by the tick count in four bytes, low byte first.
    const uint32_t sent = static_cast<uint32_t>(f[1] | (f[2] << 8) | (f[3] << 16) | (f[4] << 24));
    // The subtraction is unsigned, so it stays right when the tick counter wraps. A sent value
    // ahead of the clock would give a huge difference and fail.
    EXPECT_LE(plat::TickCount() - sent, 100u);
    // Id 0 means the device has no such report, so sending is refused.
    rig.device.tickReportId = 0;
    EXPECT_FALSE(rig.device.SendTickReport());
}

TEST(DeviceLifecycle, DemoDeviceIsAvailableButNotReadyWithoutHardware) {
    TestCoreApp();
    ScopedProcessState state;  // no controller
    TTestDevice device;
    device.readSucceeds = false;
    device.SetVirtual(true);
    EXPECT_TRUE(device.IsVirtual());
    EXPECT_TRUE(device.IsAvailable(false));
    // The argument asks for a device that is ready, not merely allowed to be shown. Being virtual
    // satisfies false, but true also needs the settings to be loaded.
    EXPECT_FALSE(device.IsAvailable(true));
    EXPECT_EQ(device.PollConnection(), -100);
    // A failed read is tried again at each poll and does not turn into "no change".
    EXPECT_EQ(device.PollConnection(), -100);

    // A vendor id of -1 makes the object virtual without a call to SetVirtual.
    TTestDevice noIds(-1, 5);
    EXPECT_TRUE(noIds.IsVirtual());
    TTestDevice absent;
    EXPECT_FALSE(absent.IsAvailable(false));
}

TEST(DeviceLifecycle, VirtualDeviceWithSuccessfulReadIsPresent) {
    TestCoreApp();
    ScopedProcessState state;  // no controller
    TTestDevice device;
    device.SetVirtual(true);
    // No hardware is involved: a successful read of the settings is enough to connect, and the
    // firmware check passes as well.
    EXPECT_EQ(device.PollConnection(), 1);
    EXPECT_EQ(device.firmwareAccepted, 1);
    EXPECT_TRUE(device.IsAvailable(true));
}

TEST(DevicePages, ProfilesPagesAndPageTable) {
    TestCoreApp();
    TTestDevice device;
    EXPECT_EQ(device.ShowProfile(3), 3);
    EXPECT_EQ(device.shownProfile, 3);
    EXPECT_EQ(device.ShowProfile(7), 7);
    // An index outside the range is returned as given but does not replace the profile shown.
    EXPECT_EQ(device.shownProfile, 3);
    EXPECT_EQ(device.GetPageTabRow(0), 87);
    EXPECT_EQ(device.GetPageCaptionRow(2), 89);
    EXPECT_EQ(device.GetPageEntry(3), nullptr);
    EXPECT_EQ(device.GetPageTabRow(-1), -1);
    device.ActivatePage(2);  // no page skins: remembered, not shown
    EXPECT_EQ(device.requestedPage, 2);
    EXPECT_EQ(device.currentPage, 0);
    device.ActivatePage(-1);
    // A negative page is ignored, so the earlier request for page 2 stands.
    EXPECT_EQ(device.requestedPage, 2);
}

TEST(DevicePages, LinkedProfileComparesPathsIgnoringCase) {
    TestCoreApp();
    TTestDevice device;
    const std::u16string path = u"C:\\Games\\Game.exe";
    // std::copy adds no terminator, so the match depends on what the buffer already holds after
    // the path.
    std::copy(path.begin(), path.end(), device.linkedPaths[1]);
    device.appliedProfile = 4;
    // The result is the applied profile, 4, and not the index 1 that was searched.
    EXPECT_EQ(device.FindLinkedProfile(1, u"c:\\games\\GAME.EXE"), 4);
    EXPECT_EQ(device.FindLinkedProfile(1, u"c:\\games\\other.exe"), -1);
    // An empty path must not match an entry that is empty itself.
    EXPECT_EQ(device.FindLinkedProfile(0, u""), -1);
    EXPECT_EQ(device.FindLinkedProfile(5, u"x"), -1);
    device.ResetState();
    // Resetting forgets the linked path, so the search that succeeded before now fails.
    EXPECT_EQ(device.FindLinkedProfile(1, u"c:\\games\\GAME.EXE"), -1);
    EXPECT_EQ(device.clears, 1);
}

}  // namespace
