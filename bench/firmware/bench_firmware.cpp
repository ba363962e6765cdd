// bench_firmware [LATENCY_US]: the kind-5 loader writing a 64 KiB image to the simulated
// mouse, whose transfers each take LATENCY_US (default 0; 1000 is one USB frame). Prints
// the time from the erase to the reset with the floor: the loader's transfers (256 writes,
// each set and answered, plus erase, check and reset) times the 2 ms spacing; then the
// time until the mouse is back on its new enumeration. Median of several runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "device/device_k8.h"
#include "device/firmware_loader.h"
#include "host/host_services.h"
#include "platform/hid/hid_controller.h"
#include "platform/hid/simulator_bus.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_firmware.h"
#include "sim/k8_models.h"

namespace {

// Counts the loader's transfers and notes when the reset went out.
class Probe final : public sim::DeviceModel {
public:
    // The bus sees only the probe, so input reports and wake requests that the inner model raises
    // must be passed on through the probe's own EmitInput and RequestTick. Both sinks capture
    // this, so the inner model must not call them once the probe is gone.
    explicit Probe(std::shared_ptr<sim::DeviceModel> inner) : inner_(std::move(inner)) {
        inner_->SetInputSink([this](std::vector<uint8_t> r) { EmitInput(std::move(r)); });
        inner_->SetWakeSink([this] { RequestTick(); });
    }
    const sim::DeviceIdentity& Identity() const override { return inner_->Identity(); }
    int WriteOutput(std::span<const uint8_t> r) override { return inner_->WriteOutput(r); }
    // Only reports whose first byte is 5 are counted, before they are forwarded, so a transfer
    // that fails in the inner model still counts.
    int SetFeature(std::span<const uint8_t> r) override {
        if (!r.empty() && r[0] == 5) {
            ++transfers;
            // A second byte of 0x84 marks the reset. The time is taken before forwarding, so the
            // reset's own transfer latency is not part of it. The clock must be set by then;
            // Measure does that before it starts the loader.
            if (r.size() > 1 && r[1] == 0x84)
                resetAtNs = clock->nsecsElapsed();
        }
        return inner_->SetFeature(r);
    }
    // The caller puts the report id in the first byte of the buffer, so reads can be sorted by
    // kind before the inner model fills it.
    int GetFeature(std::span<uint8_t> r) override {
        transfers += (!r.empty() && r[0] == 5) ? 1 : 0;
        return inner_->GetFeature(r);
    }
    void Tick(uint32_t now) override { inner_->Tick(now); }
    uint32_t TickIntervalMs() const override { return inner_->TickIntervalMs(); }
    int transfers = 0;
    qint64 resetAtNs = 0;
    QElapsedTimer* clock = nullptr;

private:
    std::shared_ptr<sim::DeviceModel> inner_;
};

// Both times count from the same clock start, so backMs includes writeMs. The row is the loader's
// return value.
struct Result {
    double writeMs = 0, backMs = 0;
    int transfers = 0;
    int row = 0;
};

// Builds a fresh simulated system, controller and configuration directory for each call, so that
// no run starts from the state an earlier one left.
Result Measure(uint32_t latencyUs) {
    QTemporaryDir config;
    SetAppPaths(config.path().toStdString(), config.path().toStdString());
    sim::K8Options options;
    options.transferLatencyUs = latencyUs;
    sim::K8System system(options);
    auto probe = std::make_shared<Probe>(system.Mouse());
    auto simulator = std::make_unique<plat::SimulatorBus>();
    // The controller takes ownership of the bus below, so the presence listener keeps a plain
    // pointer, valid while the controller lives.
    plat::SimulatorBus* bus = simulator.get();
    // The receiver shares the mouse's state and keeps it ticking while the mouse is away.
    bus->Plug(system.Receiver());
    uint64_t mouseId = bus->Plug(probe);
    // A mouseId of 0 means unplugged, which makes a repeated notice harmless: a second "absent"
    // finds 0 and does nothing. The same probe is plugged in again after the restart, so its count
    // and reset time carry over.
    system.SetPresenceListener([&](sim::DeviceModel& model, bool present) {
        if (&model != system.Mouse().get())
            return;
        if (!present && mouseId) {
            bus->Unplug(mouseId);
            mouseId = 0;
        } else if (present && !mouseId) {
            mouseId = bus->Plug(probe);
        }
    });
    plat::HidController controller(std::move(simulator));
    // The device must exist before Enumerate, because both controller callbacks use it without a
    // null check.
    auto device = std::make_unique<TClassDeviceK8>();
    controller.OnDeviceData = [&](plat::HidDevice* d, uint8_t id, const uint8_t* data, uint16_t n) {
        device->DeliverInputReport(d, id, data, n);
    };
    controller.OnDeviceChange = [&] { device->PollConnection(); };
    controller.Enumerate();
    SetHidController(&controller);
    if (device->PollConnection() != 1) {
        std::fprintf(stderr, "bench_firmware: the simulated mouse did not connect\n");
        std::exit(1);
    }
    // The condition never holds, so this runs the event loop for the full 250 ms before the update
    // begins.
    plat::WaitUntil([] { return false; }, 250);

    FirmwareFile file;
    file.version = 0x20;
    file.bytes = sim::MakeK8FirmwareImage(65536, 0x20);
    QElapsedTimer clock;
    probe->clock = &clock;
    SetUpdatingDevice(device.get());
    SetFirmwareUpdating(true);
    SetLoaderMode(true);
    // Started after the mode switches, so only the loader's run is timed.
    clock.start();
    Result r;
    r.row = RunNordicLoader(file);
    r.backMs = clock.nsecsElapsed() / 1e6;
    SetLoaderMode(false);
    SetFirmwareUpdating(false);
    SetUpdatingDevice(nullptr);
    // Converts nanoseconds to milliseconds: 1,500,000,000 ns gives 1500 ms.
    r.writeMs = probe->resetAtNs / 1e6;
    r.transfers = probe->transfers;
    // The device goes first, while the controller is still installed; then the global pointer is
    // cleared before the local controller is destroyed, so that it never dangles.
    device.reset();
    SetHidController(nullptr);
    return r;
}

// Sorts its own copy and takes the middle: index 2 of 5 values. An even count would give the upper
// of the two middle values, and the list must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name while QApplication is constructed, so this has to come first. A
    // value set by the user is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const uint32_t latency =
        argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 0;
    constexpr int kRuns = 5;
    std::vector<double> writes, backs;
    Result last;
    for (int i = 0; i < kRuns; ++i) {
        last = Measure(latency);
        // Row 230 is the one result taken as success; any other ends the benchmark, so failed
        // updates never enter the medians.
        if (last.row != 230) {
            std::fprintf(stderr, "bench_firmware: the update ended with row %d\n", last.row);
            return 1;
        }
        writes.push_back(last.writeMs);
        backs.push_back(last.backMs);
    }
    // The count comes from the last run while the times are medians over all runs. 500 transfers,
    // for example, would give a floor of 1000 ms.
    const double floor = last.transfers * 2.0;
    std::printf("64 KiB kind-5 update, %u us per transfer, median of %d runs\n", latency, kRuns);
    std::printf("erase to reset  %3d transfers  %8.1f ms  floor %6.1f ms  ratio %.2f\n",
                last.transfers, Median(writes), floor, Median(writes) / floor);
    std::printf("until back      (the mouse restarts in 300 ms)  %8.1f ms\n", Median(backs));
    return 0;
}
