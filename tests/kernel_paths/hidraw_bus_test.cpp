// The hidraw backend in this process, on served nodes: what it reads from the test
// root's sysfs folders, its transfers, hot-plug through the dev folder, and the nodes it
// refuses.
#include "platform/hid/hidraw_bus.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <map>

#include "core/k8_ids.h"
#include "platform/hid/hidraw_sysfs.h"
#include "sim/k8_models.h"
#include "tests/kernel_nodes/device_root.h"
#include "tests/support/test_core_app.h"
#include "tests/support/wait_for.h"

namespace {

using kernelnodes::DeviceRoot;

// Keeps what the bus tells its listener. The devices present now are a map that shrinks on
// removal, while removals, reports and messages pile up in order of arrival, so a test can check
// both the state and the history.
struct Recorder final : plat::HidBusListener {
    void BusDeviceAdded(uint64_t id, const plat::HidBusDeviceInfo& info) override {
        present[id] = info;
    }
    void BusDeviceRemoved(uint64_t id) override {
        present.erase(id);
        removed.push_back(id);
    }
    void BusInputReport(uint64_t id, std::span<const uint8_t> report) override {
        // The bytes are copied because a span does not own them.
        reports.push_back({id, std::vector<uint8_t>(report.begin(), report.end())});
    }
    void BusMessage(const QString& text) override { messages.push_back(text); }

    // The id of the device at node N.
    uint64_t At(const QString& root, int n) const {
        for (const auto& [id, info] : present) {
            if (info.location == root + QStringLiteral("/dev/hidraw%1").arg(n))
                return id;
        }
        // Zero stands for no device at that node, so the tests check for it before they use the
        // id.
        return 0;
    }

    std::map<uint64_t, plat::HidBusDeviceInfo> present;
    std::vector<uint64_t> removed;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> reports;
    QStringList messages;
};

// Sets up the served nodes and the simulated devices for each test but leaves the bus unstarted,
// so that a test can plug devices in before or after the bus looks.
class HidrawBusOnNodes : public ::testing::Test {
protected:
    void SetUp() override {
        TestCoreApp();
        // A skip here keeps the test body from running. TearDown still runs, and resetting
        // pointers that were never filled does nothing.
        if (const QString why = DeviceRoot::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dir_.isValid());
        root_ = std::make_unique<DeviceRoot>();
        QString error;
        ASSERT_TRUE(root_->Start(dir_.path(), &error)) << error.toStdString();
        k8_ = std::make_unique<sim::K8System>();
    }
    void TearDown() override {
        // The bus goes first because it may still hold files open on the nodes, and the nodes go
        // before the models they serve.
        bus_.reset();
        root_.reset();
        k8_.reset();
    }
    void StartBus() {
        bus_ = std::make_unique<plat::HidrawBus>(dir_.path());
        ASSERT_TRUE(bus_->Start(&rec_));
    }

    QTemporaryDir dir_;
    std::unique_ptr<DeviceRoot> root_;
    std::unique_ptr<sim::K8System> k8_;
    // Declared before the bus, so the listener also outlives it when the members are destroyed.
    Recorder rec_;
    std::unique_ptr<plat::HidrawBus> bus_;
};

TEST_F(HidrawBusOnNodes, DevicesAreWhatTheirSysfsFoldersSay) {
    root_->Plug(k8_->Mouse());
    root_->Plug(k8_->Receiver());
    StartBus();
    // Checked without waiting: devices plugged in before the start must have been announced by the
    // time Start returns.
    ASSERT_EQ(rec_.present.size(), 2u);
    const uint64_t mouse = rec_.At(dir_.path(), 0);
    ASSERT_NE(mouse, 0u);
    const plat::HidBusDeviceInfo& m = rec_.present[mouse];
    EXPECT_EQ(m.vendorId, core::MouseVendorId);
    EXPECT_EQ(m.productId, core::K8MouseProductId);
    EXPECT_EQ(m.versionNumber, 0x0018);
    EXPECT_EQ(m.busAddress, plat::MakeBusAddress(1, 3));
    EXPECT_EQ(m.productName, QString::fromLatin1(core::K8MouseName));
    EXPECT_EQ(m.reportDescriptor, sim::K8MouseReportDescriptor());
    // Should node 1 be missing, the id is 0 and the map adds an empty entry, which then fails the
    // two comparisons below.
    const plat::HidBusDeviceInfo& r = rec_.present[rec_.At(dir_.path(), 1)];
    EXPECT_EQ(r.productId, core::K8ReceiverProductId);
    EXPECT_EQ(r.reportDescriptor, sim::K8ReceiverReportDescriptor());
    EXPECT_TRUE(rec_.messages.isEmpty()) << rec_.messages.join('\n').toStdString();
}

// Follows one memory read and one command through the bus, then compares the sizes the caller sees
// with those the node logged.
TEST_F(HidrawBusOnNodes, FeatureReportsAndOutputReportsKeepTheirSizes) {
    root_->Plug(k8_->Mouse());
    StartBus();
    const uint64_t mouse = rec_.At(dir_.path(), 0);
    ASSERT_EQ(bus_->Open(mouse, true), 0);
    // After the report id come the address and the count, low byte first: address 0 and 48 bytes.
    const uint8_t request[5] = {core::K8ReadRequestReportId, 0, 0, 48, 0};
    EXPECT_EQ(bus_->SetFeature(mouse, request), 5);
    std::vector<uint8_t> data(1 + core::K8MemoryDataLength, 0);
    data[0] = core::K8MemoryDataReportId;
    // One id byte and 260 bytes of data make 261.
    EXPECT_EQ(bus_->GetFeature(mouse, data), 261);
    std::vector<uint8_t> memory;
    root_->Run([&] { memory = k8_->Memory(); });
    // The memory itself starts at byte 5 of the answer, behind the id and four more bytes.
    EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 48, data.begin() + 5));
    std::vector<uint8_t> command(core::K8CommandReportLength, 0);
    command[0] = core::K8CommandReportId;
    command[1] = core::K8CommandStatus;
    EXPECT_EQ(bus_->Write(mouse, command), 64);
    // The answer to the command comes back as an input report through the listener, so it has to
    // be waited for.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !rec_.reports.empty(); }));
    EXPECT_EQ(rec_.reports[0].first, mouse);
    EXPECT_EQ(rec_.reports[0].second.size(), 64u);
    EXPECT_EQ(rec_.reports[0].second[1], core::K8CodeStatus);
    const auto log = root_->Transfers();
    // The log was taken before the stalled call at the end, so it holds just the request, the
    // answer and the command.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].size, 5u);
    EXPECT_EQ(log[1].size, 261u);
    EXPECT_EQ(log[2].size, 64u);
    // A stall is the device's answer, passed on as the kernel gives it; the device object
    // names it (its last-error text).
    EXPECT_EQ(bus_->SetFeature(mouse, std::vector<uint8_t>{0x77, 0}), -EPIPE);
}

TEST_F(HidrawBusOnNodes, HotPlugInTheDevFolderReachesTheListener) {
    StartBus();
    EXPECT_TRUE(rec_.present.empty());
    const int first = root_->Plug(k8_->Mouse());
    ASSERT_TRUE(testsupport::WaitFor([&] { return rec_.present.size() == 1; }));
    const uint64_t id = rec_.present.begin()->first;
    // The device is opened so that the unplugging below hits a node in use, whose file the bus
    // then has to close.
    ASSERT_EQ(bus_->Open(id, true), 0);
    root_->Unplug(k8_->Mouse().get());
    ASSERT_TRUE(testsupport::WaitFor([&] { return rec_.present.empty(); }));
    EXPECT_EQ(rec_.removed, std::vector<uint64_t>{id});
    EXPECT_TRUE(testsupport::WaitFor([&] { return root_->OpenFiles(first) == 0; }))
        << "the dead node is closed";
    // The old id stays dead after the removal.
    EXPECT_EQ(bus_->Write(id, std::vector<uint8_t>(64, 4)), -ENODEV);
    const int again = root_->Plug(k8_->Mouse());
    ASSERT_TRUE(testsupport::WaitFor([&] { return rec_.present.size() == 1; }));
    // The same model plugged in again is a new device to the listener, with a new id, and its path
    // is built from the number the second Plug returned.
    EXPECT_NE(rec_.present.begin()->first, id);
    EXPECT_EQ(rec_.present.begin()->second.location,
              dir_.path() + QStringLiteral("/dev/hidraw%1").arg(again));
}

// The sysfs folder names one product and the node itself another. The device is still listed; it
// is opening it that fails.
TEST_F(HidrawBusOnNodes, ANodeAnsweringAsAnotherDeviceIsNotUsed) {
    kernelnodes::NodeOptions options;
    options.rawInfoProductId = 0x1234;
    root_->Plug(k8_->Mouse(), options);
    StartBus();
    const uint64_t mouse = rec_.At(dir_.path(), 0);
    ASSERT_NE(mouse, 0u);
    EXPECT_EQ(bus_->Open(mouse, true), -ENODEV);
    // The second attempt fails in the same way but must not add a second message.
    EXPECT_EQ(bus_->Open(mouse, true), -ENODEV);
    ASSERT_EQ(rec_.messages.size(), 1) << "told once";
    EXPECT_TRUE(rec_.messages[0].contains(QStringLiteral("answers as device %1:1234")
                                              .arg(core::MouseVendorId, 4, 16, QLatin1Char('0'))))
        << rec_.messages[0].toStdString();
    // The kernel tells the file system of a close after close() has returned.
    EXPECT_TRUE(testsupport::WaitFor([&] { return root_->OpenFiles(0) == 0; }));
}

}  // namespace
