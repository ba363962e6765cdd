/*
 * Keeps simulated device models in slots and presents those that are on the bus to a listener.
 * SetPresent gives a slot its id when the model arrives and clears it when the model leaves; other
 * calls find the slot by that id. Transfers run directly on the model and return its result, while
 * arrivals, removals and input reports go through Post and reach the listener from the event loop.
 * Only the enumeration in Start calls the listener directly.
 */
#include "platform/hid/simulator_bus.h"

#include <QMetaObject>
#include <algorithm>
#include <cerrno>

#include "sim/model_presence.h"

namespace plat {

SimulatorBus::SimulatorBus() = default;

// The models are shared and may outlive the bus, and their callbacks capture this, so both are
// taken off here. Clearing the flag first turns calls already posted into no-ops.
SimulatorBus::~SimulatorBus() {
    *alive_ = false;
    for (auto& s : slots_) {
        s.model->SetInputSink(nullptr);
        sim::WatchPresence(*s.model, nullptr);
    }
}

SimulatorBus::Slot* SimulatorBus::Find(uint64_t id) {
    // Absent models have id 0 as well, so without this test a search for 0 would return the first
    // absent slot.
    if (id == 0)
        return nullptr;
    for (auto& s : slots_) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

const SimulatorBus::Slot* SimulatorBus::Find(uint64_t id) const {
    if (id == 0)
        return nullptr;
    for (const auto& s : slots_) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

void SimulatorBus::Post(std::function<void()> fn) {
    // A weak reference lets the posted call see both cases, the flag cleared and the flag already
    // destroyed, without keeping it alive itself.
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        &context_,
        [alive, fn = std::move(fn)] {
            if (auto a = alive.lock(); a && *a)
                fn();
        },
        Qt::QueuedConnection);
}

HidBusDeviceInfo SimulatorBus::InfoOf(const Slot& slot) const {
    const auto& identity = slot.model->Identity();
    HidBusDeviceInfo info;
    info.vendorId = identity.vendorId;
    info.productId = identity.productId;
    info.versionNumber = identity.versionNumber;
    info.busAddress = identity.busAddress;
    info.productName = QString::fromStdString(identity.productName);
    info.reportDescriptor = identity.reportDescriptor;
    info.location = QStringLiteral("simulated device %1").arg(slot.id);
    return info;
}

SimulatorBus::Slot* SimulatorBus::FindModel(const sim::DeviceModel* model) {
    for (auto& s : slots_) {
        if (s.model.get() == model)
            return &s;
    }
    return nullptr;
}

uint64_t SimulatorBus::Plug(const std::shared_ptr<sim::DeviceModel>& model) {
    if (!model || FindModel(model.get()) != nullptr)
        return 0;
    sim::DeviceModel* raw = model.get();
    // The slot goes in with id 0 before the callbacks are set, because they and SetPresent look
    // the model up in slots_. They capture the raw pointer as a search key and not a Slot pointer,
    // which a growing or shrinking vector would invalidate.
    slots_.push_back(Slot{0, model, false});
    model->SetInputSink([this, raw](std::vector<uint8_t> report) {
        const Slot* s = FindModel(raw);
        if (s == nullptr || s->id == 0)
            return;
        const uint64_t id = s->id;
        // The id is taken when the report is made and checked again on delivery. A report is
        // dropped if the device was closed or left in between, and one that returned under a new
        // id does not get its old reports.
        Post([this, id, report = std::move(report)] {
            const Slot* slot = Find(id);
            if (slot != nullptr && slot->opened && listener_ != nullptr)
                listener_->BusInputReport(id, report);
        });
    });
    sim::WatchPresence(*model, [this, raw](bool present) { SetPresent(raw, present); });
    SetPresent(raw, sim::ModelPresent(*model));
    ticker_.Add(model);
    const Slot* s = FindModel(raw);
    return s != nullptr ? s->id : 0;
}

void SimulatorBus::SetPresent(sim::DeviceModel* model, bool present) {
    Slot* s = FindModel(model);
    // Repeating the current state does nothing, so a model that reports its presence twice causes
    // one announcement.
    if (s == nullptr || (s->id != 0) == present)
        return;
    if (present) {
        // Ids only count up: a model that arrives as 1, leaves and returns gets 2, and calls still
        // using 1 fail.
        s->id = nextId_++;
        if (listener_ != nullptr) {
            const uint64_t id = s->id;
            HidBusDeviceInfo info = InfoOf(*s);
            Post([this, id, info] {
                // The device may have left before this runs; then its arrival is not announced.
                if (listener_ != nullptr && Find(id) != nullptr)
                    listener_->BusDeviceAdded(id, info);
            });
        }
    } else {
        // The id is saved for the removal notice before it is cleared. A returning device starts
        // closed and has to be opened again.
        const uint64_t id = s->id;
        s->id = 0;
        s->opened = false;
        if (listener_ != nullptr) {
            Post([this, id] {
                if (listener_ != nullptr)
                    listener_->BusDeviceRemoved(id);
            });
        }
    }
}

bool SimulatorBus::Unplug(uint64_t id) {
    Slot* s = Find(id);
    if (s == nullptr)
        return false;
    // This reference keeps the model alive after its slot is erased. SetPresent must run while the
    // slot still exists, or no removal would be posted; as it clears the id, the erase below
    // searches by model.
    auto model = s->model;
    SetPresent(model.get(), false);
    model->SetInputSink(nullptr);
    sim::WatchPresence(*model, nullptr);
    slots_.erase(std::find_if(slots_.begin(), slots_.end(),
                              [&](const Slot& x) { return x.model == model; }));
    ticker_.Remove(model.get());
    return true;
}

sim::DeviceModel* SimulatorBus::Model(uint64_t id) const {
    const Slot* s = Find(id);
    return s != nullptr ? s->model.get() : nullptr;
}

// Ids come in slot order, which need not be ascending: a model that left and returned keeps its
// slot but has a newer id.
std::vector<uint64_t> SimulatorBus::PluggedIds() const {
    std::vector<uint64_t> ids;
    for (const auto& s : slots_) {
        if (s.id != 0)
            ids.push_back(s.id);
    }
    return ids;
}

bool SimulatorBus::Start(HidBusListener* listener) {
    listener_ = listener;
    for (const auto& s : slots_) {
        if (s.id != 0)
            listener_->BusDeviceAdded(s.id, InfoOf(s));
    }
    return true;
}

int SimulatorBus::Open(uint64_t id, bool /*write*/) {
    Slot* s = Find(id);
    if (s == nullptr)
        return -ENODEV;
    s->opened = true;
    return 0;
}

void SimulatorBus::Close(uint64_t id) {
    if (Slot* s = Find(id))
        s->opened = false;
}

int SimulatorBus::Write(uint64_t id, std::span<const uint8_t> report) {
    Slot* s = Find(id);
    if (s == nullptr)
        return -ENODEV;
    auto model = s->model;  // the model may unplug itself through a control hook
    const int result = model->WriteOutput(report);
    ticker_.Update();
    return result;
}

int SimulatorBus::SetFeature(uint64_t id, std::span<const uint8_t> report) {
    Slot* s = Find(id);
    if (s == nullptr)
        return -ENODEV;
    // As in Write, the local reference outlives the slot; s must not be used after the transfer,
    // which may have changed slots_.
    auto model = s->model;
    const int result = model->SetFeature(report);
    ticker_.Update();
    return result;
}

int SimulatorBus::GetFeature(uint64_t id, std::span<uint8_t> report) {
    Slot* s = Find(id);
    if (s == nullptr)
        return -ENODEV;
    auto model = s->model;
    const int result = model->GetFeature(report);
    ticker_.Update();
    return result;
}

}  // namespace plat
