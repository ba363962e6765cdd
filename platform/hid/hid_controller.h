#pragma once
// The program's HID device controller: the devices of one bus, their capabilities from
// the report descriptor, check-out by the device objects, and the events the main window
// handles (device change, input data of checked-out devices).
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/hid_descriptor.h"
#include "platform/hid/hid_bus.h"

namespace plat {

using core::HidReportType;

// Report lengths include the report id byte, as a HID stack reports them to programs.
struct HidCaps {
    uint16_t Usage = 0;
    uint16_t UsagePage = 0;
    uint16_t InputReportByteLength = 0;
    uint16_t OutputReportByteLength = 0;
    uint16_t FeatureReportByteLength = 0;
};

struct HidAttributes {
    uint16_t VendorID = 0;
    uint16_t ProductID = 0;
    uint16_t VersionNumber = 0;
};

class HidController;

class HidDevice {
public:
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    const HidCaps& Caps() const { return caps_; }
    const HidAttributes& Attributes() const { return attributes_; }
    const QString& ProductName() const { return info_.productName; }
    const QString& Location() const { return info_.location; }
    bool IsPluggedIn() const { return pluggedIn_; }
    bool IsCheckedOut() const { return checkedOut_; }
    bool UsesReportIds() const { return descriptor_.usesReportIds; }
    // Changes when the device re-enumerates (a reboot into or out of its loader).
    uint32_t BusNumber() const { return info_.busAddress; }
    const core::HidDescriptorInfo& Descriptor() const { return descriptor_; }
    std::vector<uint8_t> ReportIds(HidReportType type) const { return descriptor_.ReportIds(type); }
    // Report ids of the type that carry a value capability.
    std::vector<uint8_t> ValueCapReportIds(HidReportType type) const {
        return descriptor_.ValueReportIds(type);
    }
    bool HasValueCap(HidReportType type, uint8_t reportId) const;

    // Transfers need a checked-out device that is still plugged in; buffer byte 0 is the
    // report id. A transfer of fewer bytes than asked counts as failed.
    bool WriteFile(const void* buffer, uint32_t bytesToWrite, uint32_t& bytesWritten);
    bool GetFeature(void* buffer, uint32_t size);
    bool SetFeature(const void* buffer, uint32_t size);
    // Negative errno of the last failed transfer or open, 0 after a success.
    int LastError() const { return lastError_; }
    // The last failure with its call, report and the system's reason, such as
    // "ioctl HIDIOCSFEATURE (report 65, 261 bytes) on /dev/hidraw3: Broken pipe". It stays
    // after later successes, so that an operation of many transfers can say why it
    // failed; FailureCount tells whether a failure came since a caller last looked. A
    // text differing from the last one told goes to the controller's messages.
    const QString& LastErrorText() const { return lastErrorText_; }
    uint32_t FailureCount() const { return failures_; }

    uint64_t BusId() const { return id_; }

private:
    // The device can take a transfer of this buffer; records the failure when not.
    bool ReadyFor(HidCall call, const void* buffer, uint32_t size);
    void Succeeded();
    // `what` names the report or the open mode; `detail` says more than errno can.
    void Failed(HidCall call, const QString& what, int error, const QString& detail = {});
    void TransferFailed(HidCall call, const void* buffer, uint32_t size, int error,
                        const QString& detail = {});
    friend class HidController;
    HidDevice(HidController* owner, uint64_t id, const HidBusDeviceInfo& info);

    HidController* owner_;
    uint64_t id_;
    uint64_t arrival_ = 0;
    HidBusDeviceInfo info_;
    core::HidDescriptorInfo descriptor_;
    HidCaps caps_;
    HidAttributes attributes_;
    bool pluggedIn_ = true;
    bool checkedOut_ = false;
    bool opened_ = false;
    bool openedForWrite_ = false;
    int listeners_ = 0;
    int lastError_ = 0;
    QString lastErrorText_;
    uint32_t failures_ = 0;
    QString reportedError_;  // the last text told, until a transfer works
};

class HidController final : private HidBusListener {
public:
    using CheckOutCallback = std::function<bool(HidDevice*)>;
    using DataHandler = std::function<void(HidDevice* device, uint8_t reportId, const uint8_t* data,
                                           uint16_t size)>;
    using ListenHandler = std::function<void(HidDevice* device, std::span<const uint8_t> report)>;

    explicit HidController(std::unique_ptr<HidBus> bus);
    ~HidController() override;
    HidController(const HidController&) = delete;
    HidController& operator=(const HidController&) = delete;

    // Starts the bus once and learns the devices present; no device-change event for them.
    bool Enumerate();

    // Raised on the UI thread after devices arrived or left, from the event loop: once for
    // all the changes a bus announced before the loop ran again.
    std::function<void()> OnDeviceChange;
    // Input reports of checked-out devices; data excludes the report id byte (reportId 0
    // for devices without report ids).
    DataHandler OnDeviceData;
    // Problems worth telling the user, such as missing permissions on a device node.
    std::function<void(const QString&)> OnMessage;

    // Calls the callback for every plugged-in device that is not checked out and checks
    // out the first one it accepts into *slot. False when none was taken.
    bool CheckOutByCallback(HidDevice** slot, const CheckOutCallback& callback);
    // Returns the device in *slot to the controller and sets *slot to null.
    void CheckIn(HidDevice** slot);

    // Plugged-in devices, in order of arrival.
    std::vector<HidDevice*> Devices() const;
    int Count() const { return static_cast<int>(Devices().size()); }

    // Read-only listening to a device whether or not it is checked out (the receiver's
    // interface); the handler gets every input report with its id byte. 0 on failure.
    int Listen(HidDevice* device, ListenHandler handler);
    void StopListening(int token);

    HidBus* Bus() const { return bus_.get(); }

private:
    friend class HidDevice;
    void BusDeviceAdded(uint64_t id, const HidBusDeviceInfo& info) override;
    void BusDeviceRemoved(uint64_t id) override;
    void BusInputReport(uint64_t id, std::span<const uint8_t> report) override;
    void BusMessage(const QString& text) override;

    HidDevice* Find(uint64_t id) const;
    // One device-change event for all changes until the event loop runs again: a bus
    // announcing many devices at once costs one scan, not one per device.
    void NoteChange();
    // 0, or the bus's negative errno.
    int OpenFor(HidDevice* device, bool write);
    void CloseIfUnused(HidDevice* device);
    void Forget(HidDevice* device);

    struct Listener {
        uint64_t deviceId;
        ListenHandler handler;
    };

    std::unique_ptr<HidBus> bus_;
    // By arrival, and by bus id for lookups: every scan stays linear in the devices.
    std::map<uint64_t, std::unique_ptr<HidDevice>> devices_;
    std::unordered_map<uint64_t, HidDevice*> byId_;
    uint64_t arrivals_ = 0;
    uint64_t forgotten_ = 0;  // devices forgotten so far
    // Gone devices are freed from the event loop, never under a caller that still holds
    // the pointer in the same call chain.
    std::vector<std::unique_ptr<HidDevice>> graveyard_;
    QObject context_;
    std::map<int, Listener> listeners_;
    int nextToken_ = 1;
    bool started_ = false;
    bool enumerating_ = false;
    bool changePosted_ = false;
};

enum class HidBackendKind { Hidraw, Socket, Simulator };

struct HidBackendOptions {
    HidBackendKind kind = HidBackendKind::Hidraw;
    QString socketPath;                                    // for Socket
    std::optional<std::filesystem::path> simulatorMemory;  // for Simulator
};

// Simulator: the K8 mouse and its receiver, plugged in, in this process.
std::unique_ptr<HidController> MakeHidController(const HidBackendOptions& options);

}  // namespace plat
