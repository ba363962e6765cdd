#pragma once
// The HID bus behind plat::HidController: hidraw nodes with udev, a peer process over
// the HID socket protocol, or simulated devices in this process. A bus reports devices
// by an id of its own (never reused within a run) and carries the transfers a hidraw
// node offers. Reports and device changes reach the listener through the event loop,
// never from inside a transfer.
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace plat {

struct HidBusDeviceInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;  // USB bcdDevice
    uint32_t busAddress = 0;     // changes when the device re-enumerates
    QString productName;
    std::vector<uint8_t> reportDescriptor;
    QString location;  // node path or peer description, for messages
};

class HidBusListener {
public:
    virtual ~HidBusListener() = default;
    virtual void BusDeviceAdded(uint64_t id, const HidBusDeviceInfo& info) = 0;
    virtual void BusDeviceRemoved(uint64_t id) = 0;
    // The report as hidraw read() gives it: byte 0 is the report id when the device uses
    // report ids. Only for opened devices.
    virtual void BusInputReport(uint64_t id, std::span<const uint8_t> report) = 0;
    // A problem the user may have to act on (permissions, a peer that went away).
    virtual void BusMessage(const QString& text) = 0;
};

// The bus operations, named in error texts by the call that carries them.
enum class HidCall { Open, Write, SetFeature, GetFeature };

class HidBus {
public:
    virtual ~HidBus() = default;
    // Reports every device present to the listener before it returns; arrivals and
    // removals after that come through the event loop. False when the bus is unusable.
    virtual bool Start(HidBusListener* listener) = 0;
    // Results: 0 or a positive byte count on success, a negative errno on failure.
    // Open with write = false is a read-only open for listening.
    virtual int Open(uint64_t id, bool write) = 0;
    virtual void Close(uint64_t id) = 0;
    virtual int Write(uint64_t id, std::span<const uint8_t> report) = 0;
    virtual int SetFeature(uint64_t id, std::span<const uint8_t> report) = 0;
    // report[0] holds the report id asked for; the answer replaces the buffer.
    virtual int GetFeature(uint64_t id, std::span<uint8_t> report) = 0;

    // The system call or request behind an operation, as an error text names it.
    virtual QString CallName(HidCall call) const {
        switch (call) {
            case HidCall::Open:
                return QStringLiteral("open");
            case HidCall::Write:
                return QStringLiteral("write");
            case HidCall::SetFeature:
                return QStringLiteral("set feature");
            case HidCall::GetFeature:
                return QStringLiteral("get feature");
        }
        return {};
    }
};

}  // namespace plat
