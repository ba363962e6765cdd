// Preview debouncing, discarding edits, which HID interfaces the class takes, and the
// firmware file names it accepts.
#include <gtest/gtest.h>

#include "k8_fixture.h"
#include "sim/k8_models.h"
#include "tests/support/wait_for.h"

namespace {

using k8test::Rig;
using k8test::Transfer;

// Collects the feature reports with id 32 in the order they were sent. The pointers refer to
// entries inside log, so they are valid only until the log is cleared or grows; a test that clears
// the log has to call this again.
std::vector<const Transfer*> Previews(const std::vector<Transfer>& log) {
    std::vector<const Transfer*> p;
    for (const auto& t : log) {
        if (t.kind == Transfer::SetFeature && t.Id() == 32)
            p.push_back(&t);
    }
    return p;
}

TEST(K8Session, ABurstOfEditsSendsOnePreviewAndTheEndMarkGoesAtOnce) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    rig.Log().clear();
    // Edits 50 ms apart: together longer than the delay, each one restarts it.
    QTimer* delay = dev.PreviewTimer();
    for (int i = 0; i < 5; ++i) {
        dev.Profile(dev.shownProfile).settings.lightBrightness = static_cast<uint8_t>(i % 4);
        dev.SendPreview(false, false, true);
        ASSERT_TRUE(delay->isActive());
        // Proves the restart: the wait below lets the timer run down to interval - 50, so on the
        // next pass only a fresh start can lift the remaining time above that mark again.
        EXPECT_GT(delay->remainingTime(), delay->interval() - 50);
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return delay->remainingTime() <= delay->interval() - 50; }));
    }
    // Five waits of 50 ms make 250 ms, longer than one 200 ms delay, so a timer that was not
    // restarted would already have sent a preview.
    EXPECT_TRUE(Previews(rig.Log()).empty());
    ASSERT_TRUE(rig.WaitForPreview());
    auto previews = Previews(rig.Log());
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0]->bytes.size(), 49u);
    EXPECT_EQ(previews[0]->bytes[6], 0);  // brightness of the last edit (4 % 4)
    EXPECT_EQ(previews[0]->bytes[47], 0x32);

    rig.Log().clear();
    // Leaves a delayed preview pending, so the next call has something to replace. With the first
    // argument true the report goes out during the call and the timer stops, which is why one
    // report is logged and not two.
    dev.SendPreview(false, false, true);
    dev.SendPreview(true, false, true);
    EXPECT_FALSE(dev.PreviewTimer()->isActive());
    previews = Previews(rig.Log());
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0]->bytes[47], 0);
    EXPECT_EQ(previews[0]->bytes[48], 0);
    EXPECT_TRUE(IsMainFormEnabled());
}

// A preview that falls due while a command waits for its late answer goes out after that
// command, never between the command and its answer.
TEST(K8Session, APreviewDueDuringATransferWaitsForItToEnd) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    // The 300 ms answer delay outlasts the 200 ms preview delay, so the preview falls due while
    // SendCommand is still waiting.
    rig.Control("fault delay 300");
    rig.Log().clear();
    dev.SendPreview(false, false, true);  // due in 200 ms
    EXPECT_TRUE(dev.SendCommand(2, 0, nullptr, 0));
    // The command has returned and the preview's time has passed, yet nothing was sent in between;
    // the preview needs the event loop that WaitForPreview runs.
    EXPECT_TRUE(Previews(rig.Log()).empty());
    rig.Control("fault clear");
    ASSERT_TRUE(rig.WaitForPreview());
    ASSERT_EQ(Previews(rig.Log()).size(), 1u);
    EXPECT_EQ(rig.Log().front().kind, Transfer::Write) << "the command went first";
}

TEST(K8Session, DiscardReloadsTheFilesAndEndsThePreview) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    // Starts the LED timer, so that finding it stopped after the discard means something.
    dev.WindowShown();
    EXPECT_TRUE(dev.LedTimer()->isActive());
    // Changes the value in memory only. It differs from the 3 in the profile file, so reading 3
    // afterwards shows that the file was loaded again.
    dev.Profile(dev.shownProfile).settings.lightBrightness = 0;
    rig.Log().clear();
    dev.DiscardChanges(false);
    EXPECT_FALSE(dev.LedTimer()->isActive());
    EXPECT_EQ(dev.Profile(dev.shownProfile).settings.lightBrightness, 3);
    EXPECT_EQ(k8test::Commands(rig.Log()), std::vector<uint8_t>{1});
    auto previews = Previews(rig.Log());
    ASSERT_FALSE(previews.empty());
    // Byte 47 is 0 in the report that ends a preview and 0x32 in one that shows an edit, so the
    // last report must be the ending one.
    EXPECT_EQ(previews.back()->bytes[47], 0);
}

// The mouse's identity with another report descriptor.
class Reshaped final : public sim::DeviceModel {
public:
    // Takes a copy of the inner identity and swaps only the descriptor, so a refusal in the test
    // can come from nothing but the descriptor. Transfers still go to the inner model.
    Reshaped(std::shared_ptr<sim::DeviceModel> inner, std::vector<uint8_t> descriptor)
        : inner_(std::move(inner)), identity_(inner_->Identity()) {
        identity_.reportDescriptor = std::move(descriptor);
    }
    const sim::DeviceIdentity& Identity() const override { return identity_; }
    int WriteOutput(std::span<const uint8_t> r) override { return inner_->WriteOutput(r); }
    int SetFeature(std::span<const uint8_t> r) override { return inner_->SetFeature(r); }
    int GetFeature(std::span<uint8_t> r) override { return inner_->GetFeature(r); }

private:
    // Must stay declared before identity_: members are initialised in declaration order, and
    // identity_ is read through inner_.
    std::shared_ptr<sim::DeviceModel> inner_;
    sim::DeviceIdentity identity_;
};

TEST(K8Session, OnlyTheConfigurationInterfaceIsTaken) {
    TestCoreApp();
    sim::K8System system;
    const auto good = sim::K8MouseReportDescriptor();
    auto otherPage = good;
    otherPage[1] = 0x00;  // usage page 0xFF00
    // 8-byte command reports: report count 63 -> 7.
    auto shortReports = good;
    // Looks for a one-byte Report Count item (0x95) with the value 63 and changes the first one
    // only. With the id byte in front, 63 gives 64-byte reports and 7 gives 8-byte ones. The bound
    // i + 1 keeps the pair inside the vector.
    for (std::size_t i = 0; i + 1 < shortReports.size(); ++i) {
        if (shortReports[i] == 0x95 && shortReports[i + 1] == 63) {
            shortReports[i + 1] = 7;
            break;
        }
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> descriptor;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"the mouse", good, true},
        {"usage page 0xFF00", otherPage, false},
        {"8-byte reports", shortReports, false},
    };
    TClassDeviceK8 dev;
    for (const auto& c : cases) {
        auto bus = std::make_unique<plat::SimulatorBus>();
        bus->Plug(std::make_shared<Reshaped>(system.Mouse(), c.descriptor));
        // The receiver is present in every case, so the expected count of 1 or 0 also shows that
        // none of its interfaces is taken.
        bus->Plug(system.Receiver());
        plat::HidController controller(std::move(bus));
        controller.Enumerate();
        int taken = 0;
        for (plat::HidDevice* d : controller.Devices())
            taken += dev.MatchDevice(d) ? 1 : 0;
        EXPECT_EQ(taken, c.taken ? 1 : 0) << c.what;
    }
}

TEST(K8Session, FirmwareFileNames) {
    TestCoreApp();
    TClassDeviceK8 dev;
    // The digits after V are hexadecimal: V18 is 0x18, which is 24, and V7 is 7. The extension
    // matches in either case. The version of a refused name is not compared.
    struct Case {
        const char* name;
        bool ok;
        int version;
    } cases[] = {
        {"CB4L17-004-APP-ENC-V18.bin", true, 24},
        {"CB4L17-004-APP-ENC-V18.BIN", true, 24},
        {"CB4L17-004-APP-ENC-V7.bin", true, 7},
        {"CB4L17-004-APP-ENC-V18.hex", false, 0},
        {"CB4L17-004-APP-ENC-Vxx.bin", false, 0},
        {"OTHER-V18.bin", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        int version = 0;
        EXPECT_EQ(dev.ParseFirmwareFileName(c.name, &version, nullptr), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(version, c.version) << c.name;
        }
    }
    dev.ResetFirmwareInfo();
    EXPECT_EQ(dev.firmwareFileVersion, 24);
    EXPECT_EQ(dev.firmwarePath, "Firmware\\K8-CB4L17-004\\CB4L17-004-APP-ENC-V18.bin");
}

}  // namespace
