// Measures what the device transport costs: the CPU a 5 s command wait burns while it
// keeps the event loop running, and how close 1000 feature round trips come to the
// floor that the 2 ms transfer spacing sets. Prints figures; asserts nothing.
#include <sys/resource.h>

#include <cstdio>

#include "host/host_services.h"
#include "platform/hid/simulator_bus.h"
#include "platform/hid/socket_bus.h"
#include "sim/socket_server.h"
#include "tests/device/test_device.h"
#include "tests/support/echo_model.h"
#include "tests/support/test_core_app.h"

namespace {

// Adds user and system time of the whole process, every thread included, so the cost of the
// in-process socket server is part of the figure.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Members are destroyed in reverse order: the device goes before the controller, and the
// controller before the server its bus may be connected to.
struct Setup {
    std::shared_ptr<EchoModel> mouse = std::make_shared<EchoModel>();
    std::unique_ptr<sim::SocketServer> server;
    std::unique_ptr<plat::HidController> controller;
    TTestDevice device;
    QTemporaryDir dir;

    explicit Setup(bool socket) {
        if (socket) {
            const QString path = TempSocketPath(dir);
            // The server listens and has the mouse plugged in before the client's bus is created
            // on the same path.
            server = std::make_unique<sim::SocketServer>();
            server->Listen(path);
            server->Plug(mouse);
            controller =
                std::make_unique<plat::HidController>(std::make_unique<plat::SocketBus>(path));
        } else {
            auto bus = std::make_unique<plat::SimulatorBus>();
            bus->Plug(mouse);
            controller = std::make_unique<plat::HidController>(std::move(bus));
        }
        // Captures this, so the Setup must stay where it was built for as long as the controller
        // can deliver reports.
        controller->OnDeviceData = [this](plat::HidDevice* d, uint8_t id, const uint8_t* data,
                                          uint16_t size) {
            device.DeliverInputReport(d, id, data, size);
        };
        controller->Enumerate();
        // The controller is made current before PollConnection, which is what connects the device.
        SetHidController(controller.get());
        device.PollConnection();
    }
    // An open device is handed back while the controller still exists; only then is the global
    // pointer cleared.
    ~Setup() {
        if (device.hidDevice != nullptr)
            controller->CheckIn(&device.hidDevice);
        SetHidController(nullptr);
    }
};

void RoundTrips(const char* name, bool socket) {
    Setup s(socket);
    if (!s.device.IsConnected()) {
        std::printf("%s: device not connected\n", name);
        return;
    }
    // A failed round trip is counted and the loop goes on, so the times always cover 1000
    // attempts.
    constexpr int kCount = 1000;
    uint8_t data[4];
    int failures = 0;
    const uint32_t start = plat::TickCount();
    const double cpu0 = CpuMs();
    for (int i = 0; i < kCount; ++i) {
        if (!s.device.GetFeatureReport(65, data, 4))
            ++failures;
    }
    const double cpu = CpuMs() - cpu0;
    const uint32_t wall = plat::TickCount() - start;
    // Counts one gap per round trip: 1000 at 2 ms make 2000 ms, and a wall time of 2100 ms would
    // print a ratio of 1.05.
    const double floorMs = kCount * double(TClassDevice::kTransferGapMs);
    std::printf(
        "%s: %d feature round trips in %u ms (floor %.0f ms, ratio %.2f), CPU %.0f ms, "
        "%d failed\n",
        name, kCount, wall, floorMs, wall / floorMs, cpu, failures);
}

}  // namespace

int main() {
    TestCoreApp();
    {
        // The block ends this Setup before RoundTrips builds the next one; otherwise its
        // destructor would clear the controller that a later Setup installed.
        Setup s(false);
        // With the echo off no answer comes, so SendCommand runs into its timeout. 10 ms of CPU
        // over a 5000 ms wait would print as 0.200%.
        s.mouse->echo = EchoModel::Echo::None;
        const double cpu0 = CpuMs();
        const uint32_t start = plat::TickCount();
        const bool answered = s.device.SendCommand(1, 0, nullptr, 0);
        const uint32_t wall = plat::TickCount() - start;
        const double cpu = CpuMs() - cpu0;
        std::printf("unanswered SendCommand: %s after %u ms, CPU %.1f ms (%.3f%% of the wait)\n",
                    answered ? "answered" : "false", wall, cpu, 100.0 * cpu / wall);
    }
    RoundTrips("in-process simulator", false);
    RoundTrips("socket to an in-process server", true);
    return 0;
}
