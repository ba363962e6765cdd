/*
 * Checks TWmInput, which listens to HID devices by usage and hands their reports on as raw input
 * blocks. Devices are models plugged into a SimulatorBus owned by a HidController; TWmInput opens
 * those that fit its usages, and the fixture stores what its callbacks deliver. A test adds
 * usages, calls Active to start listening and then lets a model send, with the event loop pumped
 * until the blocks arrive. The last fixture test feeds such blocks to WmInputHidDataIn to get the
 * hint and the action.
 */
#include "components/WmInput.h"

#include "app/tray_state.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "core/k8_ids.h"
#include "platform/hid/hid_controller.h"
#include "platform/hid/simulator_bus.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_models.h"
#include "tests/support/test_app.h"

namespace {

// A vendor-defined HID device with one input report of six bytes after its id.
class FakeHid : public sim::DeviceModel {
public:
    // Page and usage go into the descriptor low byte first. They are what AddUsage is matched
    // against, so a device with another pair stays unheard.
    FakeHid(uint16_t vid, uint16_t pid, uint16_t page, uint16_t usage) {
        identity_.vendorId = vid;
        identity_.productId = pid;
        identity_.productName = "fake";
        identity_.reportDescriptor = {0x06,
                                      static_cast<uint8_t>(page),
                                      static_cast<uint8_t>(page >> 8),
                                      0x0A,
                                      static_cast<uint8_t>(usage),
                                      static_cast<uint8_t>(usage >> 8),
                                      0xA1,
                                      0x01,
                                      0x15,
                                      0x00,
                                      0x26,
                                      0xFF,
                                      0x00,
                                      0x75,
                                      0x08,
                                      0x85,
                                      0x06,
                                      0x95,
                                      0x06,
                                      0x09,
                                      0x01,
                                      0x81,
                                      0x02,
                                      0xC0};
    }
    const sim::DeviceIdentity& Identity() const override { return identity_; }
    // This model only sends input; every write or feature request fails with a broken pipe error.
    int WriteOutput(std::span<const uint8_t>) override { return -EPIPE; }
    int SetFeature(std::span<const uint8_t>) override { return -EPIPE; }
    int GetFeature(std::span<uint8_t>) override { return -EPIPE; }
    uint32_t TickIntervalMs() const override { return 0; }
    void Send(std::vector<uint8_t> report) { EmitInput(std::move(report)); }

private:
    sim::DeviceIdentity identity_;
};

std::shared_ptr<FakeHid> Receiver() {
    return std::make_shared<FakeHid>(core::MouseVendorId, core::K8ReceiverProductId,
                                     core::K8ReceiverUsagePage, core::K8ReceiverUsage);
}

struct Received {
    RawInputDevice device;
    RawHidBlock block;
};

class WmInputTest : public testing::Test {
protected:
    void SetUp() override {
        TestApp();
        auto bus = std::make_unique<plat::SimulatorBus>();
        // The controller takes ownership of the bus in the next step, so the plain pointer is
        // taken first. It is valid as long as controller_ lives.
        bus_ = bus.get();
        controller_ = std::make_unique<plat::HidController>(std::move(bus));
    }

    // The callbacks store into the fixture, so wm must not outlive it. Setting them before Active
    // means that no early report is missed.
    void Listen(TWmInput& wm) {
        wm.OnDataIn = [this](TWmInput*, const RawInputDevice&, const RawHidBlock&) { ++dataIn_; };
        wm.OnHidDataIn = [this](TWmInput*, const RawInputDevice& d, const RawHidBlock& b) {
            // OnDataIn has already counted this report while received_ doesn't hold it yet: the
            // first one finds dataIn_ at 1 and an empty list.
            EXPECT_EQ(dataIn_, static_cast<int>(received_.size()) + 1);  // OnDataIn first
            received_.push_back({d, b});
        };
    }

    bool WaitForReports(std::size_t count) {
        // Keeps the event loop turning, so that the count is looked at again every 10 ms.
        QTimer poll;
        poll.start(10);
        return plat::WaitUntil([&] { return received_.size() >= count; }, 2000);
    }

    plat::SimulatorBus* bus_ = nullptr;
    std::unique_ptr<plat::HidController> controller_;
    std::vector<Received> received_;
    int dataIn_ = 0;
};

// Report id 6, the ids 0x1234 and 0x5678 low byte first, battery code 31 and a level byte. This is
// one whole item of seven bytes.
const std::vector<uint8_t> kBattery = {6, 0x34, 0x12, 0x78, 0x56, 31, 0x85};

TEST_F(WmInputTest, ReceiverReportsArriveAsRawHidBlocks) {
    auto receiver = Receiver();
    const uint64_t id = bus_->Plug(receiver);
    // Same vendor but another product and usage, so it is present on the bus without being
    // listened to.
    auto other = std::make_shared<FakeHid>(core::MouseVendorId, 0x1111, 0xFF00, 0x0001);
    bus_->Plug(other);
    ASSERT_TRUE(controller_->Enumerate());

    TWmInput wm(controller_.get());
    Listen(wm);
    ASSERT_TRUE(
        wm.AddUsage(core::K8ReceiverUsagePage, core::K8ReceiverUsage, TWmInput::kFlagInputSink));
    ASSERT_TRUE(wm.Active());
    EXPECT_EQ(wm.ListeningCount(), 1);

    receiver->Send(kBattery);
    other->Send({6, 1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(WaitForReports(1));
    // One report has arrived; the extra 50 ms would let a wrongly delivered second one show up
    // before the count is checked.
    plat::WaitUntil([] { return false; }, 50);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].device.handle, id);
    EXPECT_EQ(received_[0].device.vendorId, core::MouseVendorId);
    EXPECT_EQ(received_[0].device.productId, core::K8ReceiverProductId);
    // The block includes the report id: one id byte and six data bytes make 7.
    EXPECT_EQ(received_[0].block.dwSizeHid, 7u);
    EXPECT_EQ(received_[0].block.dwCount, 1u);
    EXPECT_EQ(received_[0].block.bRawData, kBattery);
    EXPECT_TRUE(wm.IsHidIdMatch(id, core::MouseVendorId, core::K8ReceiverProductId));
    EXPECT_FALSE(wm.IsHidIdMatch(id, core::MouseVendorId, 0x1111));
    // Counts both plugged devices, unlike ListeningCount, which counts the one that was opened.
    EXPECT_EQ(wm.EnumRawInputDevice(), 2);
}

TEST_F(WmInputTest, AReceiverTheFilterRefusesIsNeverOpened) {
    auto ours = Receiver();
    bus_->Plug(ours);
    // Same usage, another vendor: its reports would be dropped, so it stays closed.
    auto foreign = std::make_shared<FakeHid>(0x1234, core::K8ReceiverProductId,
                                             core::K8ReceiverUsagePage, core::K8ReceiverUsage);
    bus_->Plug(foreign);
    ASSERT_TRUE(controller_->Enumerate());
    TWmInput wm(controller_.get());
    Listen(wm);
    // The filter is set before Active, since it decides which devices are opened at all. That is
    // why ListeningCount is 1 although both have the usage.
    wm.AcceptDevice = [](uint16_t vid, uint16_t pid) {
        return vid == core::MouseVendorId && pid == core::K8ReceiverProductId;
    };
    wm.AddUsage(core::K8ReceiverUsagePage, core::K8ReceiverUsage, TWmInput::kFlagInputSink);
    ASSERT_TRUE(wm.Active());
    EXPECT_EQ(wm.ListeningCount(), 1);
    // The foreign report goes first, so if it were delivered it would not be hidden behind the
    // expected one.
    foreign->Send(kBattery);
    ours->Send(kBattery);
    ASSERT_TRUE(WaitForReports(1));
    plat::WaitUntil([] { return false; }, 50);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].device.vendorId, core::MouseVendorId);
}

TEST_F(WmInputTest, ReopensTheReceiverAfterHotPlug) {
    ASSERT_TRUE(controller_->Enumerate());
    TWmInput wm(controller_.get());
    Listen(wm);
    wm.AddUsage(core::K8ReceiverUsagePage, core::K8ReceiverUsage, TWmInput::kFlagInputSink);
    // Listening succeeds with no device present; the usage is remembered and applied when one is
    // plugged in.
    ASSERT_TRUE(wm.Active());
    EXPECT_EQ(wm.ListeningCount(), 0);

    int changes = 0;
    controller_->OnDeviceChange = [&] {
        ++changes;
        // TWmInput doesn't notice hot-plugging by itself here; the controller's change callback
        // has to call DeviceChange. The call is made in the same callback that raises changes, so
        // ListeningCount is up to date once the wait ends.
        wm.DeviceChange();
    };
    auto first = Receiver();
    const uint64_t firstId = bus_->Plug(first);
    ASSERT_TRUE(plat::WaitUntil([&] { return changes > 0; }, 2000));
    EXPECT_EQ(wm.ListeningCount(), 1);
    first->Send(kBattery);
    ASSERT_TRUE(WaitForReports(1));

    bus_->Unplug(firstId);
    ASSERT_TRUE(plat::WaitUntil([&] { return changes > 1; }, 2000));
    EXPECT_EQ(wm.ListeningCount(), 0);
    // The old handle must stop matching as soon as its device is gone.
    EXPECT_FALSE(wm.IsHidIdMatch(firstId, core::MouseVendorId, core::K8ReceiverProductId));

    auto second = Receiver();
    const uint64_t secondId = bus_->Plug(second);
    ASSERT_TRUE(plat::WaitUntil([&] { return changes > 2; }, 2000));
    EXPECT_EQ(wm.ListeningCount(), 1);
    second->Send(kBattery);
    ASSERT_TRUE(WaitForReports(2));
    // The same kind of receiver gets the id of its new plug, so handles must not be kept across a
    // replug.
    EXPECT_EQ(received_[1].device.handle, secondId);
}

TEST_F(WmInputTest, UsageTableHolds256) {
    TWmInput wm(controller_.get());
    for (int i = 0; i < TWmInput::kMaxUsages; ++i)
        ASSERT_TRUE(wm.AddUsage(0xFF00, static_cast<uint16_t>(i), 0));
    // The table is full at 256 entries; a further usage is refused and the count stays the same.
    EXPECT_FALSE(wm.AddUsage(0xFF2A, 0x38DC, 0));
    EXPECT_EQ(wm.UsageCount(), 256);
}

TEST_F(WmInputTest, DestroyedListenerStopsListening) {
    auto receiver = Receiver();
    bus_->Plug(receiver);
    ASSERT_TRUE(controller_->Enumerate());
    {
        TWmInput wm(controller_.get());
        Listen(wm);
        wm.AddUsage(core::K8ReceiverUsagePage, core::K8ReceiverUsage, 0);
        ASSERT_TRUE(wm.Active());
    }
    // The controller and the receiver are still alive, but the destroyed listener's callbacks must
    // no longer run.
    receiver->Send(kBattery);
    plat::WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(received_.empty());
}

// The whole road from the simulated receiver to the tray hint and the button action.
TEST_F(WmInputTest, SimulatedReceiverGivesBatteryHintAndButtonAction) {
    sim::K8Options options;
    options.wireless = true;
    sim::K8System k8(options);
    bus_->Plug(k8.Receiver());
    ASSERT_TRUE(controller_->Enumerate());
    TWmInput wm(controller_.get());
    Listen(wm);
    wm.AddUsage(core::K8ReceiverUsagePage, core::K8ReceiverUsage, TWmInput::kFlagInputSink);
    ASSERT_TRUE(wm.Active());

    RawInputDeviceAnswers mouse;
    mouse.wantsRawInput = true;
    mouse.matchesRawInputDevice = [](uint16_t first, uint16_t second) {
        // The ids inside a report name the mouse behind the receiver, while the block's own device
        // ids are those of the receiver. Both pairs have to fit.
        return first == core::MouseVendorId && second == core::K8MouseProductId;
    };
    mouse.buttonEventCode = core::K8ReceiverButtonEvent;
    mouse.batteryEventCode = core::K8ReceiverBatteryEvent;

    std::string reply;
    ASSERT_TRUE(k8.Control("battery 40", reply)) << reply;
    ASSERT_TRUE(k8.Control("button 0x83", reply)) << reply;
    QString hint = kApplicationTitle;
    std::vector<ButtonActionPost> actions;
    QTimer poll;
    poll.start(10);
    // The condition also does the work: every pass feeds the blocks that came in to
    // WmInputHidDataIn. Hint and actions are kept outside, so battery and button may arrive in
    // different passes.
    plat::WaitUntil(
        [&] {
            for (const auto& r : received_) {
                const auto out = WmInputHidDataIn(
                    r.device.vendorId, r.device.productId, r.block.dwSizeHid, r.block.dwCount,
                    r.block.bRawData, K8ReceiverIdentity(), {mouse}, hint);
                if (out.newHint)
                    hint = *out.newHint;
                actions.insert(actions.end(), out.actions.begin(), out.actions.end());
            }
            received_.clear();
            return hint.contains("BAT") && !actions.empty();
        },
        2000);
    EXPECT_EQ(hint.toStdString(), std::string(kApplicationTitle) + "\nBAT: 40%");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].code, 0x83);
}

TEST(WmInput, WithoutControllerNothingIsActive) {
    // A null controller is allowed: usages can be added, but nothing is opened, listed or matched.
    TWmInput wm(nullptr);
    wm.AddUsage(0xFF2A, 0x38DC, 0);
    EXPECT_FALSE(wm.Active());
    EXPECT_EQ(wm.EnumRawInputDevice(), 0);
    EXPECT_FALSE(wm.IsHidIdMatch(1, 0, 0));
}

}  // namespace
