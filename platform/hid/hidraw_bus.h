#pragma once
// The system's HID devices: hidraw nodes found and watched through libudev, read through
// socket notifiers on the UI thread, features through the hidraw ioctls.
#include <QSocketNotifier>
#include <map>
#include <memory>

#include "platform/hid/hid_bus.h"

struct udev;
struct udev_monitor;
struct udev_device;

namespace plat {

class HidrawBus final : public HidBus {
public:
    HidrawBus();
    ~HidrawBus() override;

    bool Start(HidBusListener* listener) override;
    int Open(uint64_t id, bool write) override;
    void Close(uint64_t id) override;
    int Write(uint64_t id, std::span<const uint8_t> report) override;
    int SetFeature(uint64_t id, std::span<const uint8_t> report) override;
    int GetFeature(uint64_t id, std::span<uint8_t> report) override;

private:
    struct Node {
        QString syspath;
        QString devnode;
        int fd = -1;
        bool writable = false;
        bool openErrorReported = false;  // every rescan retries; the user hears it once
        std::unique_ptr<QSocketNotifier> notifier;
    };
    void OnMonitor();
    void AddDevice(udev_device* dev);
    void RemoveSyspath(const QString& syspath);
    void OnReadable(uint64_t id);
    void CloseNode(Node& node);
    void Lost(uint64_t id);

    HidBusListener* listener_ = nullptr;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> monitorNotifier_;
    std::map<uint64_t, Node> nodes_;
    uint64_t nextId_ = 1;
};

}  // namespace plat
