#pragma once
// TWmInput: the receiver's event reports, read even while another window has the focus.
// On Linux the receiver's own HID interface is opened read-only on the program's HID
// controller; every input report of a device whose top-level usage was added is handed on
// as a raw HID block (item size, item count, items), one report per block.
#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace plat {
class HidController;
class HidDevice;
}  // namespace plat

// RAWHID: items of equal size, each a whole input report with its id byte first.
struct RawHidBlock {
    uint32_t dwSizeHid = 0;
    uint32_t dwCount = 0;
    std::vector<uint8_t> bRawData;
};

// The sending device, valid only during the event.
struct RawInputDevice {
    uint64_t handle = 0;  // the controller's bus id
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

class TWmInput : public QObject {
public:
    static constexpr int kMaxUsages = 256;
    static constexpr uint32_t kFlagRemove = 0x001;
    static constexpr uint32_t kFlagInputSink = 0x100;

    using HidDataEvent =
        std::function<void(TWmInput* sender, const RawInputDevice& device, const RawHidBlock& raw)>;

    explicit TWmInput(plat::HidController* controller, QObject* owner = nullptr);
    ~TWmInput() override;

    // False when kMaxUsages are already held.
    bool AddUsage(uint16_t usagePage, uint16_t usage, uint32_t flags);
    // Registers every usage: plugged devices with a matching top-level usage are opened
    // for listening now, later ones at DeviceChange(). False without a controller.
    bool Active();
    // Call after the controller's device change: listens to new matching devices and
    // forgets the ones that left.
    void DeviceChange();

    // Devices the controller knows; their bus ids stay in DeviceList.
    int EnumRawInputDevice();
    // False when the handle no longer names a plugged-in device.
    bool IsHidIdMatch(uint64_t handle, uint16_t vendorId, uint16_t productId) const;

    bool Activated() const { return activated_; }
    int UsageCount() const { return static_cast<int>(usages_.size()); }
    int ListeningCount() const { return static_cast<int>(listening_.size()); }
    const std::vector<uint64_t>& DeviceList() const { return deviceList_; }

    // Narrows the devices opened beyond their usage (vendor and product id); unset: all.
    // A device whose reports would be dropped anyway is never opened.
    std::function<bool(uint16_t vendorId, uint16_t productId)> AcceptDevice;

    // Both get every block; OnDataIn first.
    HidDataEvent OnDataIn;
    HidDataEvent OnHidDataIn;

private:
    struct Usage {
        uint16_t usagePage;
        uint16_t usage;
        uint32_t flags;
    };

    bool Wanted(const plat::HidDevice* device) const;
    void Deliver(const RawInputDevice& device, const uint8_t* report, std::size_t size);

    plat::HidController* controller_;
    std::vector<Usage> usages_;
    std::map<uint64_t, int> listening_;  // bus id -> listen token
    std::vector<uint64_t> deviceList_;
    bool activated_ = false;
};
