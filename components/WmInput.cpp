/*
 * Turns the input reports of matching HID devices into raw blocks for two callbacks. Usages are
 * added first; activation then runs the same sync as every later device change, which drops
 * departed devices and opens listeners for new matches. The listener map is keyed by bus id, so a
 * device already listened to is not opened twice.
 */
#include "components/WmInput.h"

#include "platform/hid/hid_controller.h"

TWmInput::TWmInput(plat::HidController* controller, QObject* owner)
    : QObject(owner), controller_(controller) {}

TWmInput::~TWmInput() {
    if (controller_ != nullptr) {
        // The listen callbacks capture this, so they must be stopped before the object goes. The
        // controller has to outlive it.
        for (const auto& [id, token] : listening_)
            controller_->StopListening(token);
    }
    listening_.clear();
}

bool TWmInput::AddUsage(uint16_t usagePage, uint16_t usage, uint32_t flags) {
    if (usages_.size() >= kMaxUsages)
        return false;
    usages_.push_back(Usage{usagePage, usage, flags});
    return true;
}

bool TWmInput::Active() {
    activated_ = controller_ != nullptr;
    if (activated_)
        DeviceChange();
    return activated_;
}

// The first entry matching both usage page and usage decides; entries with the remove flag never
// match.
bool TWmInput::Wanted(const plat::HidDevice* device) const {
    const auto& caps = device->Caps();
    for (const auto& u : usages_) {
        if ((u.flags & kFlagRemove) == 0 && u.usagePage == caps.UsagePage && u.usage == caps.Usage)
            return !AcceptDevice ||
                   AcceptDevice(device->Attributes().VendorID, device->Attributes().ProductID);
    }
    return false;
}

void TWmInput::DeviceChange() {
    if (!activated_ || controller_ == nullptr)
        return;
    const auto devices = controller_->Devices();
    // Tokens of devices that left are already void in the controller.
    for (auto it = listening_.begin(); it != listening_.end();) {
        bool present = false;
        for (const auto* d : devices)
            present = present || (d->BusId() == it->first && d->IsPluggedIn());
        if (present) {
            ++it;
        } else {
            controller_->StopListening(it->second);
            it = listening_.erase(it);
        }
    }
    for (auto* d : devices) {
        if (!d->IsPluggedIn() || listening_.count(d->BusId()) != 0 || !Wanted(d))
            continue;
        // The callback keeps the ids by value, so delivery does not depend on the device pointer.
        const RawInputDevice who{d->BusId(), d->Attributes().VendorID, d->Attributes().ProductID};
        const int token =
            controller_->Listen(d, [this, who](plat::HidDevice*, std::span<const uint8_t> report) {
                Deliver(who, report.data(), report.size());
            });
        // Token 0 means that listening failed. Nothing is stored, so the next DeviceChange tries
        // this device again.
        if (token != 0)
            listening_[d->BusId()] = token;
    }
}

void TWmInput::Deliver(const RawInputDevice& device, const uint8_t* report, std::size_t size) {
    if (size == 0)
        return;
    // An 8-byte report becomes size 8, count 1 and 8 data bytes.
    RawHidBlock block;
    block.dwSizeHid = static_cast<uint32_t>(size);
    block.dwCount = 1;
    block.bRawData.assign(report, report + size);
    if (OnDataIn)
        OnDataIn(this, device, block);
    if (OnHidDataIn)
        OnHidDataIn(this, device, block);
}

int TWmInput::EnumRawInputDevice() {
    deviceList_.clear();
    if (controller_ == nullptr)
        return 0;
    for (const auto* d : controller_->Devices())
        deviceList_.push_back(d->BusId());
    return static_cast<int>(deviceList_.size());
}

bool TWmInput::IsHidIdMatch(uint64_t handle, uint16_t vendorId, uint16_t productId) const {
    if (controller_ == nullptr)
        return false;
    for (const auto* d : controller_->Devices()) {
        // Only a plugged-in device can match; an unplugged one still in the list gives false.
        if (d->BusId() == handle && d->IsPluggedIn())
            return d->Attributes().VendorID == vendorId && d->Attributes().ProductID == productId;
    }
    return false;
}
