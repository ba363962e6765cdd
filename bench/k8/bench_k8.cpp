// bench_k8 [LATENCY_US]: the initial read and a full write (reset to defaults) of the K8
// device object against the simulated mouse, whose transfers each take LATENCY_US
// (default 1000, one USB frame), and once more without latency. Each figure is the median of
// several runs, printed with its protocol floor: the number of transfers times the 2 ms spacing
// between transfers.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/hid/hid_controller.h"
#include "platform/hid/simulator_bus.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_models.h"

namespace {

class CountingModel final : public sim::DeviceModel {
public:
    explicit CountingModel(std::shared_ptr<sim::DeviceModel> inner) : inner_(std::move(inner)) {
        inner_->SetInputSink([this](std::vector<uint8_t> r) { EmitInput(std::move(r)); });
    }
    const sim::DeviceIdentity& Identity() const override { return inner_->Identity(); }
    int WriteOutput(std::span<const uint8_t> r) override {
        return ++transfers, inner_->WriteOutput(r);
    }
    int SetFeature(std::span<const uint8_t> r) override {
        return ++transfers, inner_->SetFeature(r);
    }
    int GetFeature(std::span<uint8_t> r) override { return ++transfers, inner_->GetFeature(r); }
    void Tick(uint32_t now) override { inner_->Tick(now); }
    int transfers = 0;

private:
    std::shared_ptr<sim::DeviceModel> inner_;
};

struct Run {
    double readMs = 0, writeMs = 0;
    int readTransfers = 0, writeTransfers = 0;
};

Run Measure(uint32_t latencyUs) {
    QTemporaryDir config;
    SetAppPaths(config.path().toStdString(), config.path().toStdString());
    sim::K8Options options;
    options.transferLatencyUs = latencyUs;
    sim::K8System system(options);
    auto counter = std::make_shared<CountingModel>(system.Mouse());
    auto bus = std::make_unique<plat::SimulatorBus>();
    bus->Plug(counter);
    plat::HidController controller(std::move(bus));
    std::unique_ptr<TClassDeviceK8> device;
    controller.OnDeviceData = [&](plat::HidDevice* d, uint8_t id, const uint8_t* data, uint16_t n) {
        if (device)
            device->DeliverInputReport(d, id, data, n);
    };
    controller.Enumerate();
    SetHidController(&controller);
    device = std::make_unique<TClassDeviceK8>();

    Run run;
    QElapsedTimer clock;
    clock.start();
    if (device->PollConnection() != 1) {
        std::fprintf(stderr, "bench_k8: the simulated mouse did not connect\n");
        std::exit(1);
    }
    run.readMs = clock.nsecsElapsed() / 1e6;
    run.readTransfers = counter->transfers;

    // The status answer of the read is previewed 200 ms later; let it pass first.
    plat::WaitUntil([] { return false; }, 250);
    counter->transfers = 0;
    clock.restart();
    device->ResetShownProfile();
    run.writeMs = clock.nsecsElapsed() / 1e6;
    run.writeTransfers = counter->transfers;
    device.reset();
    SetHidController(nullptr);
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(const char* what, int transfers, double ms) {
    const double floor = transfers * 2.0;
    std::printf("%-14s %3d transfers  %8.1f ms  floor %6.1f ms  ratio %.2f\n", what, transfers, ms,
                floor, ms / floor);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The latency model on (LATENCY_US per transfer), then off for comparison.
    const uint32_t latency =
        argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000;
    constexpr int kRuns = 7;
    for (uint32_t us : {latency, 0u}) {
        std::vector<double> reads, writes;
        Run last;
        for (int i = 0; i < kRuns; ++i) {
            last = Measure(us);
            reads.push_back(last.readMs);
            writes.push_back(last.writeMs);
        }
        std::printf("K8 transfers, %u us per transfer, median of %d runs\n", us, kRuns);
        Report("initial read", last.readTransfers, Median(reads));
        Report("full write", last.writeTransfers, Median(writes));
    }
    return 0;
}
