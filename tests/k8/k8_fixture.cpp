/*
 * Sets up a simulated mouse and receiver on an in-process or socket bus, with the HID controller
 * and the device object under test on top. RecordingModel stands between the bus and the mouse, so
 * the log holds what reached the mouse and the result it gave. Rig builds from the bus upwards and
 * takes the device down before the controller. Tests call Connect first, then cause faults through
 * Control and read the log.
 */
#include "k8_fixture.h"

#include <gtest/gtest.h>

#include "platform/hid/socket_bus.h"
#include "platform/ui/event_pump.h"
#include "tests/support/wait_for.h"

namespace k8test {

RecordingModel::RecordingModel(std::shared_ptr<sim::DeviceModel> inner) : inner_(std::move(inner)) {
    // The bus knows only the recorder, so input reports from the mouse have to be passed on here
    // to reach the host.
    inner_->SetInputSink([this](std::vector<uint8_t> r) { EmitInput(std::move(r)); });
}

int RecordingModel::WriteOutput(std::span<const uint8_t> report) {
    // The mouse handles the report first, so that the entry can carry its result; failed transfers
    // are logged as well.
    int rc = inner_->WriteOutput(report);
    log.push_back({Transfer::Write, {report.begin(), report.end()}, rc});
    return rc;
}

int RecordingModel::SetFeature(std::span<const uint8_t> report) {
    int rc = inner_->SetFeature(report);
    log.push_back({Transfer::SetFeature, {report.begin(), report.end()}, rc});
    return rc;
}

int RecordingModel::GetFeature(std::span<uint8_t> report) {
    // Read before the call, because the answer is written into the same buffer. Only the id is
    // logged, or 0 for an empty buffer.
    const uint8_t id = report.empty() ? 0 : report[0];
    int rc = inner_->GetFeature(report);
    log.push_back({Transfer::GetFeature, {id}, rc});
    return rc;
}

Rig::Rig(const sim::K8Options& options, Bus kind, bool followPresence) {
    TestCoreApp();
    SetAppPaths(config_.path().toStdString(), config_.path().toStdString());
    system_ = std::make_unique<sim::K8System>(options);
    recorder_ = std::make_shared<RecordingModel>(system_->Mouse());
    std::unique_ptr<plat::HidBus> bus;
    std::function<uint64_t()> plug;
    std::function<void(uint64_t)> unplug;
    if (kind == Bus::Socket) {
        server_ = std::make_unique<sim::SocketServer>();
        const QString path = config_.filePath("hid.sock");
        EXPECT_TRUE(server_->Listen(path)) << server_->errorString().toStdString();
        plug = [this] { return uint64_t{server_->Plug(recorder_)}; };
        unplug = [this](uint64_t id) { server_->Unplug(static_cast<uint32_t>(id)); };
        server_->Plug(system_->Receiver());
        bus = std::make_unique<plat::SocketBus>(path);
    } else {
        auto simulator = std::make_unique<plat::SimulatorBus>();
        // Kept as a plain pointer because the controller takes ownership below; it is valid only
        // while controller_ lives.
        bus_ = simulator.get();
        plug = [this] { return bus_->Plug(recorder_); };
        unplug = [this](uint64_t id) { bus_->Unplug(id); };
        bus_->Plug(system_->Receiver());
        bus = std::move(simulator);
    }
    if (system_->MousePresent())
        mouseId_ = plug();
    system_->SetPresenceListener(
        [this, plug, unplug, followPresence](sim::DeviceModel& model, bool present) {
            // Without following, the mouse stays plugged in on the bus after it has left, so the
            // host sees failing transfers and no departure.
            if (!followPresence)
                return;
            if (&model != system_->Mouse().get())
                return;
            // mouseId_ is 0 while the mouse is unplugged, so a repeated notice neither unplugs nor
            // plugs it twice.
            if (!present && mouseId_ != 0) {
                unplug(mouseId_);
                mouseId_ = 0;
            } else if (present && mouseId_ == 0) {
                mouseId_ = plug();
            }
        });
    controller_ = std::make_unique<plat::HidController>(std::move(bus));
    controller_->OnDeviceData = [this](plat::HidDevice* d, uint8_t id, const uint8_t* data,
                                       uint16_t size) {
        // The callback is installed before device_ exists and outlives it in the destructor, so
        // reports can arrive with no device to take them.
        if (device_)
            device_->DeliverInputReport(d, id, data, size);
    };
    controller_->Enumerate();
    SetHidController(controller_.get());
    pointer_.Allow();
    device_ = std::make_unique<TClassDeviceK8>(&pointer_);
}

Rig::~Rig() {
    device_.reset();
    SetHidController(nullptr);
    controller_.reset();
}

int Rig::Connect() {
    // A device that could not be started is tried again, as the rescan timer would.
    int rc = 0;
    for (int i = 0; i < 50 && rc != 1; ++i) {
        rc = device_->PollConnection();
        if (rc != 1)
            testsupport::Drain();
    }
    // Let the preview that follows the status answer go out, so that what a test does
    // next is all the log shows.
    if (rc == 1) {
        EXPECT_TRUE(WaitForPreview());
    }
    return rc;
}

void Rig::Control(const std::string& line) {
    // A failed ASSERT leaves only this function; the calling test runs on.
    std::string reply;
    ASSERT_TRUE(system_->Control(line, reply)) << line;
    ASSERT_EQ(reply.substr(0, 2), "ok") << line << ": " << reply;
}

// Returns at once when no preview is pending, so callers check the log to see whether one was
// sent.
bool Rig::WaitForPreview() {
    return testsupport::WaitFor([this] { return !device_->PreviewTimer()->isActive(); });
}

int CountSet(const std::vector<Transfer>& log, uint8_t id) {
    int n = 0;
    for (const auto& t : log)
        n += (t.kind == Transfer::SetFeature && t.Id() == id) ? 1 : 0;
    return n;
}

std::vector<uint8_t> Commands(const std::vector<Transfer>& log) {
    std::vector<uint8_t> c;
    for (const auto& t : log) {
        // Byte 1 is the command number, after the report id; shorter writes are left out.
        if (t.kind == Transfer::Write && t.bytes.size() > 1)
            c.push_back(t.bytes[1]);
    }
    return c;
}

}  // namespace k8test
