/*
 * Tracks the devices a HidBus announces and lends them to callers, who send reports through
 * HidDevice and receive input through listeners and OnDeviceData. Enumerate has to run first, as
 * it starts the bus. One map owns the devices by arrival number and another finds them by bus id;
 * a check-out and the listeners of a device share one open handle. Callbacks and bus calls may run
 * the event loop, so check-out and report delivery look a device up again before going on. A
 * removed device leaves the maps once nobody has it checked out, and is freed later from the event
 * loop.
 */
#include "platform/hid/hid_controller.h"

#include <QMetaObject>
#include <cerrno>
#include <cstring>

#include "platform/ui/event_pump.h"

namespace plat {

// Capabilities are worked out once, from the device's own copy of the info. A device that comes
// back under a new bus id gets a new object, so they need no refresh.
HidDevice::HidDevice(HidController* owner, uint64_t id, const HidBusDeviceInfo& info)
    : owner_(owner), id_(id), info_(info) {
    const auto parsed = core::ParseHidDescriptor(info_.reportDescriptor);
    // A descriptor we cannot parse leaves the capabilities empty, so no device class
    // takes the device; it still shows in the list.
    if (parsed.ok)
        descriptor_ = parsed.info;
    caps_.UsagePage = descriptor_.usagePage;
    caps_.Usage = descriptor_.usage;
    caps_.InputReportByteLength = descriptor_.ReportByteLength(HidReportType::Input);
    caps_.OutputReportByteLength = descriptor_.ReportByteLength(HidReportType::Output);
    caps_.FeatureReportByteLength = descriptor_.ReportByteLength(HidReportType::Feature);
    attributes_.VendorID = info_.vendorId;
    attributes_.ProductID = info_.productId;
    attributes_.VersionNumber = info_.versionNumber;
}

// False both when the type has no such report id and when the report carries no value.
bool HidDevice::HasValueCap(HidReportType type, uint8_t reportId) const {
    const auto* r = descriptor_.Find(type, reportId);
    return r != nullptr && r->hasValue;
}

// Forgetting the text last told lets the same failure be told again if it returns after a success.
// The error text and the failure count stay for callers that look later.
void HidDevice::Succeeded() {
    lastError_ = 0;
    reportedError_.clear();
}

void HidDevice::Failed(HidCall call, const QString& what, int error, const QString& detail) {
    lastError_ = error;
    ++failures_;
    // Errors are negative errno values, while strerror wants the positive number, hence the minus
    // sign.
    lastErrorText_ = QStringLiteral("%1 (%2) on %3: %4")
                         .arg(owner_->bus_->CallName(call), what, info_.location,
                              QString::fromLocal8Bit(std::strerror(-error)));
    if (!detail.isEmpty())
        lastErrorText_ += QStringLiteral(", ") + detail;
    // Repeated failures with the same text raise one message: three equal ones in a row add 3 to
    // failures_ but call OnMessage once.
    if (lastErrorText_ != reportedError_) {
        reportedError_ = lastErrorText_;
        if (owner_->OnMessage)
            owner_->OnMessage(lastErrorText_);
    }
}

void HidDevice::TransferFailed(HidCall call, const void* buffer, uint32_t size, int error,
                               const QString& detail) {
    // Byte 0 is the report id; -1 stands in when there is no byte to read, as in "report -1, 0
    // bytes".
    const int id = buffer != nullptr && size > 0 ? *static_cast<const uint8_t*>(buffer) : -1;
    Failed(call, QStringLiteral("report %1, %2 bytes").arg(id).arg(size), error, detail);
}

bool HidDevice::ReadyFor(HidCall call, const void* buffer, uint32_t size) {
    // The order picks the reason told. Removal also clears opened_, so testing for it first gives
    // ENODEV and not EBADF. Below, opened_ alone would not do, because a listener can hold the
    // device open for reading without a check-out.
    if (!pluggedIn_) {
        TransferFailed(call, buffer, size, -ENODEV, QStringLiteral("the device is gone"));
        return false;
    }
    if (!checkedOut_ || !opened_) {
        TransferFailed(call, buffer, size, -EBADF, QStringLiteral("the device is not open"));
        return false;
    }
    if (buffer == nullptr || size == 0) {
        TransferFailed(call, buffer, size, -EINVAL, QStringLiteral("no report"));
        return false;
    }
    return true;
}

bool HidDevice::WriteFile(const void* buffer, uint32_t bytesToWrite, uint32_t& bytesWritten) {
    bytesWritten = 0;
    if (!ReadyFor(HidCall::Write, buffer, bytesToWrite))
        return false;
    const int r = owner_->bus_->Write(id_, {static_cast<const uint8_t*>(buffer), bytesToWrite});
    if (r < 0) {
        TransferFailed(HidCall::Write, buffer, bytesToWrite, r);
        return false;
    }
    // Set before the length test, so a short write still tells how far it got: 5 of 8 bytes
    // returns false with bytesWritten at 5.
    bytesWritten = static_cast<uint32_t>(r);
    if (bytesWritten != bytesToWrite) {
        TransferFailed(HidCall::Write, buffer, bytesToWrite, -EIO,
                       QStringLiteral("%1 bytes written").arg(bytesWritten));
        return false;
    }
    Succeeded();
    return true;
}

bool HidDevice::GetFeature(void* buffer, uint32_t size) {
    if (!ReadyFor(HidCall::GetFeature, buffer, size))
        return false;
    const int r = owner_->bus_->GetFeature(id_, {static_cast<uint8_t*>(buffer), size});
    // Any positive count succeeds here, even one below size, while WriteFile and SetFeature need
    // the full count. Zero carries no errno, so it is reported as EIO.
    if (r <= 0) {
        TransferFailed(HidCall::GetFeature, buffer, size, r < 0 ? r : -EIO,
                       r < 0 ? QString() : QStringLiteral("no bytes returned"));
        return false;
    }
    Succeeded();
    return true;
}

bool HidDevice::SetFeature(const void* buffer, uint32_t size) {
    if (!ReadyFor(HidCall::SetFeature, buffer, size))
        return false;
    const int r = owner_->bus_->SetFeature(id_, {static_cast<const uint8_t*>(buffer), size});
    // The sign is tested first, since a negative result cast to unsigned would be a large count. A
    // bus has to return the full size here; 0 counts as a short transfer.
    if (r < 0 || static_cast<uint32_t>(r) != size) {
        TransferFailed(HidCall::SetFeature, buffer, size, r < 0 ? r : -EIO,
                       r < 0 ? QString() : QStringLiteral("%1 bytes transferred").arg(r));
        return false;
    }
    Succeeded();
    return true;
}

HidController::HidController(std::unique_ptr<HidBus> bus) : bus_(std::move(bus)) {}

HidController::~HidController() {
    // The bus closes what is open when it goes; closing device by device here could run
    // the event loop (socket requests) inside the destructor.
    OnDeviceChange = nullptr;
    OnDeviceData = nullptr;
    OnMessage = nullptr;
    // The maps are cleared after the bus is gone, so a call it makes while shutting down still
    // finds valid devices, and the handlers emptied above are not raised by it.
    bus_.reset();
    byId_.clear();
    devices_.clear();
    graveyard_.clear();
}

bool HidController::Enumerate() {
    if (started_)
        return true;
    started_ = true;
    // Start calls BusDeviceAdded for the devices present; the flag keeps NoteChange from posting
    // an event for them.
    enumerating_ = true;
    const bool ok = bus_->Start(this);
    enumerating_ = false;
    return ok;
}

HidDevice* HidController::Find(uint64_t id) const {
    const auto it = byId_.find(id);
    return it != byId_.end() ? it->second : nullptr;
}

std::vector<HidDevice*> HidController::Devices() const {
    std::vector<HidDevice*> list;
    list.reserve(devices_.size());
    for (const auto& [arrival, d] : devices_) {
        // A device that left while checked out is still in the map until its check-in.
        if (d->pluggedIn_)
            list.push_back(d.get());
    }
    return list;
}

void HidController::NoteChange() {
    if (enumerating_ || changePosted_)
        return;
    changePosted_ = true;
    // Queued on context_, a member, so Qt drops the call if the controller is destroyed before it
    // runs.
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            // Cleared before the handler runs, so a change that arrives while the handler pumps
            // events posts a new event and is not lost.
            changePosted_ = false;
            if (OnDeviceChange)
                OnDeviceChange();
        },
        Qt::QueuedConnection);
}

int HidController::OpenFor(HidDevice* device, bool write) {
    // A handle open for writing also serves listeners, but one opened for reading has to be opened
    // again when a check-out wants to write.
    if (device->opened_ && (device->openedForWrite_ || !write))
        return 0;
    // A program on its way out opens nothing more: on a bus that stopped answering each
    // open would cost its time-out.
    if (IsTerminating()) {
        // Set directly and not through Failed, so shutting down raises no message and no failure
        // count.
        device->lastError_ = -EINTR;
        return -EINTR;
    }
    const int r = bus_->Open(device->id_, write);
    if (r < 0) {
        device->Failed(HidCall::Open,
                       write ? QStringLiteral("for writing") : QStringLiteral("for reading"), r);
        return r;
    }
    device->opened_ = true;
    device->openedForWrite_ = device->openedForWrite_ || write;
    return 0;
}

// Callers drop their own claim (checkedOut_ or listeners_) before calling. With a listener left
// after a check-in, the handle stays open as it was.
void HidController::CloseIfUnused(HidDevice* device) {
    if (device->opened_ && !device->checkedOut_ && device->listeners_ == 0) {
        if (device->pluggedIn_)
            bus_->Close(device->id_);
        device->opened_ = false;
        device->openedForWrite_ = false;
    }
}

bool HidController::CheckOutByCallback(HidDevice** slot, const CheckOutCallback& callback) {
    if (slot == nullptr || !callback)
        return false;
    // A callback may run the event loop, and a device may leave meanwhile: once any was
    // forgotten, each is looked up again by id before it is touched.
    struct Entry {
        uint64_t id;
        HidDevice* device;
    };
    // Works on a copy, because a device erased during a callback would break an iteration over
    // devices_. Devices arriving meanwhile are not offered in this round.
    std::vector<Entry> entries;
    entries.reserve(devices_.size());
    for (const auto& [arrival, d] : devices_)
        entries.push_back({d->id_, d.get()});
    const uint64_t forgotten = forgotten_;
    for (const Entry& e : entries) {
        const uint64_t id = e.id;
        HidDevice* d = forgotten_ == forgotten ? e.device : Find(id);
        if (d == nullptr || !d->pluggedIn_ || d->checkedOut_)
            continue;
        if (!callback(d))
            continue;
        // The callback may have let the device leave, or a nested check-out may have taken it.
        d = Find(id);
        if (d == nullptr || !d->pluggedIn_ || d->checkedOut_)
            continue;
        if (const int r = OpenFor(d, true); r < 0) {
            // A bus that let one open go unanswered would make every further one wait
            // as long: the others get their turn at the next check-out.
            if (r == -ETIMEDOUT || r == -EINTR)
                return false;
            continue;
        }
        // Opening may run the event loop (socket bus); take only a device still here.
        if (Find(id) != d || !d->pluggedIn_)
            continue;
        // Set only after the open succeeded, so a device that could not be opened stays available.
        d->checkedOut_ = true;
        *slot = d;
        return true;
    }
    return false;
}

void HidController::CheckIn(HidDevice** slot) {
    if (slot == nullptr || *slot == nullptr)
        return;
    HidDevice* d = *slot;
    *slot = nullptr;
    if (Find(d->id_) != d)
        return;
    d->checkedOut_ = false;
    CloseIfUnused(d);
    // BusDeviceRemoved keeps a checked-out device in the maps, so letting it go falls to this
    // check-in.
    if (!d->pluggedIn_ && d->listeners_ == 0)
        Forget(d);
}

void HidController::Forget(HidDevice* device) {
    const auto it = devices_.find(device->arrival_);
    if (it == devices_.end() || it->second.get() != device)
        return;
    byId_.erase(device->id_);
    // CheckOutByCallback compares this count to learn whether its stored pointers still hold.
    ++forgotten_;
    graveyard_.push_back(std::move(it->second));
    devices_.erase(it);
    // The first entry posts the clean-up; devices added before it runs are freed by the same call.
    if (graveyard_.size() == 1) {
        QMetaObject::invokeMethod(
            &context_, [this] { graveyard_.clear(); }, Qt::QueuedConnection);
    }
}

int HidController::Listen(HidDevice* device, ListenHandler handler) {
    if (device == nullptr || Find(device->id_) != device || !device->pluggedIn_ || !handler) {
        return 0;
    }
    // Opened before anything is counted, so a failed open leaves no listener behind.
    if (OpenFor(device, false) < 0)
        return 0;
    ++device->listeners_;
    // Tokens start at 1, which leaves 0 to mean failure.
    const int token = nextToken_++;
    listeners_[token] = Listener{device->id_, std::move(handler)};
    return token;
}

void HidController::StopListening(int token) {
    auto it = listeners_.find(token);
    // Normal after a removal, which drops the listeners of the device while their holders still
    // have the tokens.
    if (it == listeners_.end())
        return;
    const uint64_t id = it->second.deviceId;
    listeners_.erase(it);
    if (HidDevice* d = Find(id)) {
        if (d->listeners_ > 0)
            --d->listeners_;
        CloseIfUnused(d);
        if (!d->pluggedIn_ && !d->checkedOut_ && d->listeners_ == 0)
            Forget(d);
    }
}

void HidController::BusDeviceAdded(uint64_t id, const HidBusDeviceInfo& info) {
    // A repeated id is ignored and the first info stays.
    if (Find(id) != nullptr)
        return;
    // The constructor is private to this friend class, so make_unique cannot call it.
    auto device = std::unique_ptr<HidDevice>(new HidDevice(this, id, info));
    device->arrival_ = ++arrivals_;
    byId_[id] = device.get();
    devices_.emplace(device->arrival_, std::move(device));
    NoteChange();
}

void HidController::BusDeviceRemoved(uint64_t id) {
    HidDevice* d = Find(id);
    if (d == nullptr || !d->pluggedIn_)
        return;
    d->pluggedIn_ = false;
    // Cleared without a Close, as the device is gone from the bus; CloseIfUnused then does
    // nothing.
    d->opened_ = false;
    d->openedForWrite_ = false;
    // Listeners of a gone device never hear from it again.
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        if (it->second.deviceId == id) {
            it = listeners_.erase(it);
        } else {
            ++it;
        }
    }
    d->listeners_ = 0;
    // A checked-out device stays until its holder checks it in, so that holder's pointer
    // stays valid and sees IsPluggedIn() false.
    if (!d->checkedOut_)
        Forget(d);
    NoteChange();
}

void HidController::BusInputReport(uint64_t id, std::span<const uint8_t> report) {
    HidDevice* d = Find(id);
    if (d == nullptr || !d->pluggedIn_ || report.empty())
        return;
    // Handlers are copied so that one may call Listen or StopListening during the loop. One
    // stopped by an earlier handler still gets this report.
    std::vector<ListenHandler> handlers;
    for (const auto& [token, l] : listeners_) {
        if (l.deviceId == id)
            handlers.push_back(l.handler);
    }
    // Copy: a handler may pump events and a later report reuse the bus's buffer.
    const std::vector<uint8_t> copy(report.begin(), report.end());
    for (const auto& h : handlers) {
        // The lookup comes before any use of d, which may have been freed while a handler ran the
        // event loop.
        if (Find(id) != d || !d->pluggedIn_)
            return;
        h(d, copy);
    }
    if (Find(id) != d || !d->checkedOut_ || !OnDeviceData)
        return;
    // With report ids, 9 bytes starting with 2 arrive as reportId 2 and 8 data bytes; without
    // them, as reportId 0 and all 9. Empty reports were dropped above, so copy[0] exists and the
    // size cannot wrap.
    if (d->UsesReportIds()) {
        OnDeviceData(d, copy[0], copy.data() + 1, static_cast<uint16_t>(copy.size() - 1));
    } else {
        OnDeviceData(d, 0, copy.data(), static_cast<uint16_t>(copy.size()));
    }
}

void HidController::BusMessage(const QString& text) {
    if (OnMessage)
        OnMessage(text);
}

}  // namespace plat
