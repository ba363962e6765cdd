/*
 * Tests the device list, check-out, transfers and events of HidController on an in-process bus.
 * The fixture plugs one EchoModel into a SimulatorBus, hands the bus to the controller and
 * enumerates; the callbacks then count changes and collect input. Tests act on the model or the
 * bus from below and on HidDevice from above. Bus events are posted, not delivered at once, so a
 * test has to process messages before it looks at the counters.
 */
#include "platform/hid/hid_controller.h"

#include <gtest/gtest.h>

#include "platform/hid/simulator_bus.h"
#include "tests/support/echo_model.h"
#include "tests/support/test_core_app.h"
#include "tests/support/wait_for.h"

namespace {

struct Fixture : ::testing::Test {
    void SetUp() override {
        TestCoreApp();
        auto owned = std::make_unique<plat::SimulatorBus>();
        // The raw pointer is taken before ownership moves to the controller, and is good for as
        // long as the controller lives.
        bus = owned.get();
        mouse = std::make_shared<EchoModel>();
        // Plugged in before the controller exists, so the mouse is found by Enumerate and is not
        // an arrival that raises a change.
        mouseId = bus->Plug(mouse);
        controller = std::make_unique<plat::HidController>(std::move(owned));
        // Both callbacks are set before Enumerate, so a change event raised by enumeration itself
        // would be counted.
        controller->OnDeviceChange = [this] { ++changes; };
        controller->OnDeviceData = [this](plat::HidDevice* d, uint8_t id, const uint8_t* data,
                                          uint16_t size) {
            // The report is copied, so the record does not depend on the pointer once the callback
            // has returned.
            received.push_back({d, id, std::vector<uint8_t>(data, data + size)});
        };
        ASSERT_TRUE(controller->Enumerate());
    }

    // Returns null when no free device matches, so callers check the result before using it. The
    // match is by product id alone, and a second device with the same id can be taken too.
    plat::HidDevice* CheckOutMouse() {
        plat::HidDevice* slot = nullptr;
        controller->CheckOutByCallback(
            &slot, [](plat::HidDevice* d) { return d->Attributes().ProductID == 0x38D5; });
        return slot;
    }

    struct Data {
        plat::HidDevice* device;
        uint8_t reportId;
        std::vector<uint8_t> bytes;
    };
    plat::SimulatorBus* bus = nullptr;
    std::shared_ptr<EchoModel> mouse;
    uint64_t mouseId = 0;
    std::unique_ptr<plat::HidController> controller;
    int changes = 0;
    std::vector<Data> received;
};

TEST_F(Fixture, EnumerationGivesIdentityAndCapsWithoutChangeEvent) {
    ASSERT_EQ(controller->Count(), 1);
    plat::HidDevice* d = controller->Devices()[0];
    EXPECT_EQ(d->Attributes().VendorID, 0x1D57);
    EXPECT_EQ(d->Attributes().VersionNumber, 0x0099);
    EXPECT_EQ(d->ProductName(), QStringLiteral("Test Mouse"));
    EXPECT_EQ(d->Caps().UsagePage, 0xFF03);
    // These lengths include the report id byte: a 64-byte input report later arrives as an id and
    // 63 data bytes.
    EXPECT_EQ(d->Caps().InputReportByteLength, 64);
    EXPECT_EQ(d->Caps().OutputReportByteLength, 64);
    EXPECT_EQ(d->Caps().FeatureReportByteLength, 261);
    EXPECT_TRUE(d->HasValueCap(plat::HidReportType::Output, 4));
    EXPECT_EQ(d->BusNumber(), 0x00010002u);
    EXPECT_FALSE(d->IsCheckedOut());
    EXPECT_EQ(changes, 0);
}

// The model answers a write with an input report. It must not reach the callback while WriteFile
// is still running, or a caller would be re-entered in the middle of its transfer.
TEST_F(Fixture, InputArrivesAfterTheTransferWithReportIdSplitOff) {
    plat::HidDevice* d = CheckOutMouse();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsCheckedOut());
    std::vector<uint8_t> report(64, 0);
    report[0] = 4;
    report[1] = 9;
    uint32_t written = 0;
    ASSERT_TRUE(d->WriteFile(report.data(), 64, written));
    EXPECT_EQ(written, 64u);
    EXPECT_TRUE(received.empty());  // never from inside the write
    // The result of the wait is not looked at; the size check after it fails if time ran out.
    plat::WaitUntil([&] { return !received.empty(); }, 1000);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].device, d);
    EXPECT_EQ(received[0].reportId, 4);
    // One of the 64 bytes was the id, so index 0 here is the 9 written at index 1.
    ASSERT_EQ(received[0].bytes.size(), 63u);
    EXPECT_EQ(received[0].bytes[0], 9);
}

// The device is plugged in and enumerated but nobody holds it, so its report must raise no data
// event.
TEST_F(Fixture, NoDataForDevicesNotCheckedOut) {
    mouse->Emit({4, 1, 2});
    plat::ProcessMessages();  // the bus posts each report
    EXPECT_TRUE(received.empty());
}

TEST_F(Fixture, CheckOutSkipsRefusedAndTakenDevices) {
    // Same product id as the fixture's mouse, so the predicate accepts both and only the check-out
    // state tells them apart.
    auto second = std::make_shared<EchoModel>(0x1D57, 0x38D5);
    bus->Plug(second);
    plat::WaitUntil([&] { return controller->Count() == 2 && changes > 0; }, 1000);
    EXPECT_EQ(changes, 1);
    plat::HidDevice* a = CheckOutMouse();
    plat::HidDevice* b = CheckOutMouse();
    // Both matching devices are taken by now, so the third call leaves its slot null.
    plat::HidDevice* c = CheckOutMouse();
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(c, nullptr);
    plat::HidDevice* none = nullptr;
    EXPECT_FALSE(controller->CheckOutByCallback(&none, [](plat::HidDevice*) { return false; }));
}

// The device leaves the list at once, yet its object must stay usable for the holder: transfers
// fail with -ENODEV instead of touching freed memory.
TEST_F(Fixture, UnplugKeepsCheckedOutDeviceUntilCheckIn) {
    plat::HidDevice* d = CheckOutMouse();
    ASSERT_NE(d, nullptr);
    bus->Unplug(mouseId);
    plat::WaitUntil([&] { return changes > 0; }, 1000);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(d->IsPluggedIn());
    EXPECT_TRUE(d->IsCheckedOut());
    EXPECT_EQ(controller->Count(), 0);
    uint8_t feature[2] = {64, 0};
    EXPECT_FALSE(d->GetFeature(feature, 2));
    EXPECT_EQ(d->LastError(), -ENODEV);
    // Takes the address of the pointer and sets it to null, so the holder cannot go on using the
    // device.
    controller->CheckIn(&d);
    EXPECT_EQ(d, nullptr);
}

TEST_F(Fixture, FeatureTransfersAndShortWrites) {
    plat::HidDevice* d = CheckOutMouse();
    ASSERT_NE(d, nullptr);
    uint8_t buffer[5] = {65, 1, 2, 3, 4};
    EXPECT_TRUE(d->SetFeature(buffer, 5));
    ASSERT_EQ(mouse->features.size(), 1u);
    EXPECT_EQ(mouse->features[0], std::vector<uint8_t>(buffer, buffer + 5));
    uint8_t get[3] = {19, 0, 0};
    EXPECT_TRUE(d->GetFeature(get, 3));
    EXPECT_EQ(get[0], 19);
    EXPECT_EQ(get[1], 20);
    mouse->writeResult = 10;  // fewer bytes than asked
    uint32_t written = 0;
    std::vector<uint8_t> report(64, 0);
    // A short write counts as a failure, but the number of bytes that did go out is still
    // reported.
    EXPECT_FALSE(d->WriteFile(report.data(), 64, written));
    EXPECT_EQ(written, 10u);
}

// The device keeps its last failure as a text with the call and the reason, and tells
// each new failure once: a run of equal failures is one message until a transfer works.
TEST_F(Fixture, FailuresKeepTheirCauseAndAreToldOnce) {
    QStringList messages;
    controller->OnMessage = [&](const QString& m) { messages << m; };
    plat::HidDevice* d = CheckOutMouse();
    ASSERT_NE(d, nullptr);
    std::vector<uint8_t> report(64, 0);
    report[0] = 4;
    uint32_t written = 0;
    // 10 of 64 bytes turns into -EIO, with the 10 named in the text.
    mouse->writeResult = 10;
    EXPECT_FALSE(d->WriteFile(report.data(), 64, written));
    EXPECT_FALSE(d->WriteFile(report.data(), 64, written));
    const QString text = QStringLiteral(
                             "write (report 4, 64 bytes) on simulated device %1: "
                             "Input/output error, 10 bytes written")
                             .arg(mouseId);
    EXPECT_EQ(d->LastError(), -EIO);
    EXPECT_EQ(d->LastErrorText(), text);
    // Both failures are counted, while the equal second one adds no message.
    EXPECT_EQ(d->FailureCount(), 2u);
    EXPECT_EQ(messages, QStringList{text});

    // A success clears the error but keeps the text; the next failure is told again.
    mouse->writeResult = 0;
    EXPECT_TRUE(d->WriteFile(report.data(), 64, written));
    EXPECT_EQ(d->LastError(), 0);
    EXPECT_EQ(d->LastErrorText(), text);
    mouse->writeResult = 10;
    EXPECT_FALSE(d->WriteFile(report.data(), 64, written));
    // The text is the same as before; it is told again only because a transfer worked in between.
    EXPECT_EQ(messages.size(), 2);

    // An unplug gives another cause, so the text changes to the failed call and the missing
    // device.
    bus->Unplug(mouseId);
    plat::WaitUntil([&] { return !d->IsPluggedIn(); }, 1000);
    uint8_t feature[2] = {64, 0};
    EXPECT_FALSE(d->GetFeature(feature, 2));
    EXPECT_EQ(d->LastErrorText(),
              QStringLiteral("get feature (report 64, 2 bytes) on simulated device %1: No such "
                             "device, the device is gone")
                  .arg(mouseId));
    controller->CheckIn(&d);
}

// A listener needs no check-out and gets the report with its id still in front, so all 7 bytes
// arrive here, where a data event would split the id off.
TEST_F(Fixture, ListenerGetsWholeReportsOfAnyDevice) {
    plat::HidDevice* d = controller->Devices()[0];
    std::vector<std::vector<uint8_t>> heard;
    const int token = controller->Listen(d, [&](plat::HidDevice*, std::span<const uint8_t> r) {
        heard.emplace_back(r.begin(), r.end());
    });
    ASSERT_NE(token, 0);
    mouse->Emit({6, 1, 0, 2, 0, 31, 0x85});
    plat::WaitUntil([&] { return !heard.empty(); }, 1000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].size(), 7u);
    EXPECT_TRUE(received.empty());  // not checked out: no data event
    // The second report is sent and processed after this, so a listener that was still registered
    // would raise the count to 2.
    controller->StopListening(token);
    mouse->Emit({6, 1, 0, 2, 0, 31, 0x85});
    plat::ProcessMessages();  // the bus posts each report
    EXPECT_EQ(heard.size(), 1u);
}

// Devices announced together make one change event; the list keeps arrival order
// through removals in the middle.
TEST_F(Fixture, ArrivalsTogetherRaiseOneChangeAndKeepTheirOrder) {
    // Index 0 is the fixture's mouse and the 200 new devices follow in plug order, 201 in all.
    std::vector<uint64_t> ids{mouseId};
    for (int i = 0; i < 200; ++i)
        ids.push_back(bus->Plug(std::make_shared<EchoModel>(0x1234, static_cast<uint16_t>(i))));
    ASSERT_TRUE(plat::WaitUntil([&] { return changes > 0; }, 1000));
    // More events are processed after the first change, so a second one would show in the count.
    testsupport::Drain(3);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(controller->Count(), 201);
    // The odd indexes 1 to 199 are unplugged, 100 devices, which leaves 101.
    for (std::size_t i = 1; i < ids.size(); i += 2)
        bus->Unplug(ids[i]);
    ASSERT_TRUE(plat::WaitUntil([&] { return controller->Count() == 101; }, 1000));
    const auto devices = controller->Devices();
    // Only even indexes remain, so place i holds ids[2 * i]: the last one, 100, is ids[200].
    for (std::size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(devices[i]->BusId(), ids[2 * i]) << i;
}

TEST(HidControllerDescriptor, UnparsableDescriptorLeavesCapsEmpty) {
    TestCoreApp();
    auto bus = std::make_unique<plat::SimulatorBus>();
    auto model = std::make_shared<EchoModel>();
    // Set before Plug, so the bus sees this descriptor from the start. The device must still be
    // listed, with its caps left at zero.
    model->identity_.reportDescriptor = {0xA1, 0x01};  // unbalanced
    bus->Plug(model);
    plat::HidController controller(std::move(bus));
    controller.Enumerate();
    ASSERT_EQ(controller.Count(), 1);
    EXPECT_EQ(controller.Devices()[0]->Caps().OutputReportByteLength, 0);
    EXPECT_EQ(controller.Devices()[0]->Caps().UsagePage, 0);
}

}  // namespace
