// bench_scan: the K8 device object's scan (PollConnection looking for its mouse) with 10,
// 100, 1,000 and 10,000 other devices on the bus; taking in that many arrivals announced
// at once and their removal (each change event answered with a scan, as the main window
// does); and the same arrivals as ADDED frames of a HID socket peer. Prints time per scan
// and per device, with the per-device cost as a ratio to the smallest bus: a linear scan
// keeps it near 1. Asserts nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/hid_socket_frames.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/hid/hid_controller.h"
#include "platform/hid/socket_bus.h"
#include "platform/ui/event_pump.h"
#include "tests/support/echo_model.h"

namespace {

// Announces devices the way a bus does, all in one pass of the event loop; no transfers.
class AnnouncingBus final : public plat::HidBus {
public:
    bool Start(plat::HidBusListener* listener) override {
        listener_ = listener;
        return true;
    }
    int Open(uint64_t, bool) override { return -ENODEV; }
    void Close(uint64_t) override {}
    int Write(uint64_t, std::span<const uint8_t>) override { return -ENODEV; }
    int SetFeature(uint64_t, std::span<const uint8_t>) override { return -ENODEV; }
    int GetFeature(uint64_t, std::span<uint8_t>) override { return -ENODEV; }

    void Add(int count) {
        plat::HidBusDeviceInfo info;
        info.vendorId = 0x1234;  // another maker's: the scan looks at each and takes none
        info.productName = QStringLiteral("Other device");
        info.reportDescriptor = VendorDescriptor();
        for (int i = 0; i < count; ++i) {
            info.productId = static_cast<uint16_t>(i);
            listener_->BusDeviceAdded(static_cast<uint64_t>(i) + 1, info);
        }
    }
    void Remove(int count) {
        for (int i = 0; i < count; ++i)
            listener_->BusDeviceRemoved(static_cast<uint64_t>(i) + 1);
    }

private:
    plat::HidBusListener* listener_ = nullptr;
};

struct Figures {
    double scanUs = 0;     // one scan
    double arrivalMs = 0;  // all arrivals taken in and scanned
    double removalMs = 0;
    int changeEvents = 0;
};

// A K8 device object scanning on `controller` at each change event.
struct Scanner {
    explicit Scanner(plat::HidController& controller) {
        SetAppPaths(config.path().toStdString(), config.path().toStdString());
        controller.Enumerate();
        SetHidController(&controller);
        device = std::make_unique<TClassDeviceK8>();
        controller.OnDeviceChange = [this] {
            ++changeEvents;
            device->PollConnection();
        };
    }
    ~Scanner() {
        device.reset();
        SetHidController(nullptr);
    }
    QTemporaryDir config;
    std::unique_ptr<TClassDeviceK8> device;
    int changeEvents = 0;
};

Figures Measure(int devices) {
    auto owned = std::make_unique<AnnouncingBus>();
    AnnouncingBus* bus = owned.get();
    plat::HidController controller(std::move(owned));
    Scanner scanner(controller);
    Figures f;

    QElapsedTimer clock;
    clock.start();
    bus->Add(devices);
    plat::WaitUntil([&] { return scanner.changeEvents > 0; }, 60000);
    f.arrivalMs = clock.nsecsElapsed() / 1e6;

    // Enough scans for a stable figure.
    const int scans = std::max(20, 200000 / devices);
    clock.restart();
    for (int i = 0; i < scans; ++i)
        scanner.device->PollConnection();
    f.scanUs = clock.nsecsElapsed() / 1e3 / scans;

    clock.restart();
    bus->Remove(devices);
    plat::WaitUntil([&] { return scanner.changeEvents > 1; }, 60000);
    f.removalMs = clock.nsecsElapsed() / 1e6;
    f.changeEvents = scanner.changeEvents;
    return f;
}

// The arrivals as ADDED frames of a socket peer, written at once: ms until every device
// is in the controller and scanned.
double SocketArrivalsMs(int devices) {
    QTemporaryDir dir;
    QLocalServer server;
    server.listen(dir.filePath(QStringLiteral("hid.sock")));
    namespace hs = core::hidsocket;
    std::vector<uint8_t> frames;
    for (int i = 0; i < devices; ++i) {
        hs::Added a;
        a.handle = static_cast<uint32_t>(i) + 1;
        a.vendorId = 0x1234;
        a.productId = static_cast<uint16_t>(i);
        a.productName = "Other device";
        a.reportDescriptor = VendorDescriptor();
        const auto f = hs::EncodeAdded(a);
        frames.insert(frames.end(), f.begin(), f.end());
    }
    QLocalSocket* peer = nullptr;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        const auto hello = hs::EncodeHello();
        peer->write(reinterpret_cast<const char*>(hello.data()), static_cast<qint64>(hello.size()));
    });
    plat::HidController controller(std::make_unique<plat::SocketBus>(server.fullServerName()));
    Scanner scanner(controller);
    if (peer == nullptr)
        return -1;
    QElapsedTimer clock;
    clock.start();
    peer->write(reinterpret_cast<const char*>(frames.data()), static_cast<qint64>(frames.size()));
    plat::WaitUntil([&] { return controller.Count() == devices && scanner.changeEvents > 0; },
                    60000);
    return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::printf("%8s %10s %14s %6s %12s %12s %8s %12s\n", "devices", "scan us", "ns per device",
                "ratio", "arrivals ms", "removals ms", "changes", "socket ms");
    double base = 0;
    for (int n : {10, 100, 1000, 10000}) {
        const Figures f = Measure(n);
        const double perDevice = f.scanUs * 1e3 / n;
        if (base == 0)
            base = perDevice;
        std::printf("%8d %10.2f %14.1f %6.2f %12.2f %12.2f %8d %12.1f\n", n, f.scanUs, perDevice,
                    perDevice / base, f.arrivalMs, f.removalMs, f.changeEvents,
                    SocketArrivalsMs(n));
    }
    return 0;
}
