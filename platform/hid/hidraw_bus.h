#pragma once
// The system's HID devices: hidraw nodes found and watched through libudev, read through
// socket notifiers on the UI thread, features through the hidraw ioctls.
//
// Under a test root (tests only) the nodes are those below ROOT/dev with their sysfs
// folders below ROOT/sys, read as files since libudev knows only the system's; an
// inotify watch on ROOT/dev stands in for the udev monitor and runs the same rescan.
// Everything from open() on is the same code on the same descriptors.
#include <QSocketNotifier>
#include <map>
#include <memory>

#include "core/hid_descriptor.h"
#include "platform/hid/hid_bus.h"
#include "platform/hid/hidraw_sysfs.h"

struct udev;
struct udev_monitor;
struct udev_device;

namespace plat {

class HidrawBus final : public HidBus {
public:
    // The test root of HARROW_TEST_DEVICE_ROOT, empty (the system's devices) without it.
    static QString TestRootFromEnvironment();

    explicit HidrawBus(QString testRoot = TestRootFromEnvironment());
    ~HidrawBus() override;

    bool Start(HidBusListener* listener) override;
    int Open(uint64_t id, bool write) override;
    void Close(uint64_t id) override;
    int Write(uint64_t id, std::span<const uint8_t> report) override;
    int SetFeature(uint64_t id, std::span<const uint8_t> report) override;
    int GetFeature(uint64_t id, std::span<uint8_t> report) override;
    QString CallName(HidCall call) const override;

private:
    struct Node {
        QString syspath;
        QString devnode;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        core::HidDescriptorInfo descriptor;
        int fd = -1;
        bool writable = false;
        bool openErrorReported = false;  // every rescan retries; the user hears it once
        bool inputSizeReported = false;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    void OnMonitor();
    void AddDevice(udev_device* dev);
    void AddEntry(const HidrawSysfsEntry& entry);
    void RemoveSyspath(const QString& syspath);
    bool StartTestRoot();
    void RescanTestRoot();
    // 0 when the node is the hidraw device its sysfs entry describes, else a negative
    // errno, and the user is told once.
    int CheckNode(Node& n, int fd);
    void OnReadable(uint64_t id);
    void CheckInputSize(Node& n, std::span<const uint8_t> report);
    void CloseNode(Node& node);
    void Lost(uint64_t id);

    QString testRoot_;
    HidBusListener* listener_ = nullptr;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int inotify_ = -1;
    std::unique_ptr<QSocketNotifier> monitorNotifier_;
    std::map<uint64_t, Node> nodes_;
    uint64_t nextId_ = 1;
};

}  // namespace plat
