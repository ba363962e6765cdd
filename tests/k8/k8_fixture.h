#pragma once
// A K8 device object connected to the simulated mouse through the in-process bus, with
// every transfer the mouse sees recorded in order.
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "device/device_k8.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/hid/hid_controller.h"
#include "platform/hid/simulator_bus.h"
#include "platform/system/pointer_settings.h"
#include "sim/k8_models.h"
#include "sim/socket_server.h"
#include "tests/support/test_core_app.h"

namespace k8test {

struct Transfer {
    enum Kind { Write, SetFeature, GetFeature } kind;
    std::vector<uint8_t> bytes;  // the report as sent (for gets: the request's id)
    int result = 0;
    uint8_t Id() const { return bytes.empty() ? 0 : bytes[0]; }
    uint16_t Word(std::size_t at) const {
        return bytes.size() > at + 1 ? static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)) : 0;
    }
};

// Forwards to the simulated mouse and records what passes.
class RecordingModel final : public sim::DeviceModel {
public:
    explicit RecordingModel(std::shared_ptr<sim::DeviceModel> inner);
    const sim::DeviceIdentity& Identity() const override { return inner_->Identity(); }
    int WriteOutput(std::span<const uint8_t> report) override;
    int SetFeature(std::span<const uint8_t> report) override;
    int GetFeature(std::span<uint8_t> report) override;
    void Tick(uint32_t now) override { inner_->Tick(now); }
    uint32_t TickIntervalMs() const override { return 1; }
    bool Control(std::string_view line, std::string& reply) override {
        return inner_->Control(line, reply);
    }
    std::vector<Transfer> log;

private:
    std::shared_ptr<sim::DeviceModel> inner_;
};

enum class Bus { InProcess, Socket };

class Rig {
public:
    // followPresence false: the bus is not told when the mouse leaves by itself, as
    // with a host that knows nothing of the model (its transfers fail with -ENODEV).
    explicit Rig(const sim::K8Options& options = {}, Bus bus = Bus::InProcess,
                 bool followPresence = true);
    ~Rig();

    // PollConnection until the device is present (at most 50 tries), then lets the
    // connection's deferred preview pass.
    int Connect();
    void Control(const std::string& line);
    // Runs the event loop until the debounced preview has gone out (at once when none
    // is pending); false at the deadline.
    bool WaitForPreview();
    std::filesystem::path ConfigDir() const { return config_.path().toStdString(); }

    std::vector<Transfer>& Log() { return recorder_->log; }
    sim::K8System& System() { return *system_; }
    TClassDeviceK8& Device() { return *device_; }
    plat::FakePointerSettings& Pointer() { return pointer_; }
    bool MousePlugged() const { return mouseId_ != 0; }
    sim::SocketServer* Server() { return server_.get(); }  // Bus::Socket only

private:
    ScopedProcessState state_;  // first made, last gone: it outlives the device
    QTemporaryDir config_;
    std::unique_ptr<sim::K8System> system_;
    std::shared_ptr<RecordingModel> recorder_;
    plat::SimulatorBus* bus_ = nullptr;
    std::unique_ptr<sim::SocketServer> server_;
    std::unique_ptr<plat::HidController> controller_;
    uint64_t mouseId_ = 0;
    plat::FakePointerSettings pointer_;
    std::unique_ptr<TClassDeviceK8> device_;
};

// Counts of the three memory operations in a log.
int CountSet(const std::vector<Transfer>& log, uint8_t id);
std::vector<uint8_t> Commands(const std::vector<Transfer>& log);

}  // namespace k8test
