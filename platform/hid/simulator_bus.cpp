#include "platform/hid/simulator_bus.h"

#include <QMetaObject>
#include <algorithm>
#include <cerrno>

#include "platform/ui/event_pump.h"

namespace plat {

SimulatorBus::SimulatorBus() {
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker_, &QTimer::timeout, &context_, [this] { TickModels(); });
}

SimulatorBus::~SimulatorBus() {
    *alive_ = false;
    for (auto& s : slots_)
        s.model->SetInputSink(nullptr);
}

SimulatorBus::Slot* SimulatorBus::Find(uint64_t id) {
    for (auto& s : slots_) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

const SimulatorBus::Slot* SimulatorBus::Find(uint64_t id) const {
    for (const auto& s : slots_) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

void SimulatorBus::Post(std::function<void()> fn) {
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

uint64_t SimulatorBus::Plug(std::shared_ptr<sim::DeviceModel> model) {
    if (!model)
        return 0;
    const uint64_t id = nextId_++;
    slots_.push_back(Slot{id, model, false});
    model->SetInputSink([this, id](std::vector<uint8_t> report) {
        Post([this, id, report = std::move(report)] {
            const Slot* s = Find(id);
            if (s != nullptr && s->opened && listener_ != nullptr) {
                listener_->BusInputReport(id, report);
            }
        });
    });
    if (listener_ != nullptr) {
        HidBusDeviceInfo info = InfoOf(slots_.back());
        Post([this, id, info] {
            if (listener_ != nullptr && Find(id) != nullptr)
                listener_->BusDeviceAdded(id, info);
        });
    }
    UpdateTicker();
    return id;
}

bool SimulatorBus::Unplug(uint64_t id) {
    auto it =
        std::find_if(slots_.begin(), slots_.end(), [id](const Slot& s) { return s.id == id; });
    if (it == slots_.end())
        return false;
    it->model->SetInputSink(nullptr);
    slots_.erase(it);
    if (listener_ != nullptr) {
        Post([this, id] {
            if (listener_ != nullptr)
                listener_->BusDeviceRemoved(id);
        });
    }
    UpdateTicker();
    return true;
}

sim::DeviceModel* SimulatorBus::Model(uint64_t id) const {
    const Slot* s = Find(id);
    return s != nullptr ? s->model.get() : nullptr;
}

std::vector<uint64_t> SimulatorBus::PluggedIds() const {
    std::vector<uint64_t> ids;
    for (const auto& s : slots_)
        ids.push_back(s.id);
    return ids;
}

bool SimulatorBus::Start(HidBusListener* listener) {
    listener_ = listener;
    for (const auto& s : slots_)
        listener_->BusDeviceAdded(s.id, InfoOf(s));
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
    return model->WriteOutput(report);
}

int SimulatorBus::SetFeature(uint64_t id, std::span<const uint8_t> report) {
    Slot* s = Find(id);
    if (s == nullptr)
        return -ENODEV;
    auto model = s->model;
    return model->SetFeature(report);
}

int SimulatorBus::GetFeature(uint64_t id, std::span<uint8_t> report) {
    Slot* s = Find(id);
    if (s == nullptr)
        return -ENODEV;
    auto model = s->model;
    return model->GetFeature(report);
}

void SimulatorBus::UpdateTicker() {
    uint32_t interval = 0;
    for (const auto& s : slots_) {
        const uint32_t i = s.model->TickIntervalMs();
        if (i > 0 && (interval == 0 || i < interval))
            interval = i;
    }
    if (interval == 0) {
        ticker_.stop();
    } else if (!ticker_.isActive() || ticker_.interval() != static_cast<int>(interval)) {
        ticker_.start(static_cast<int>(interval));
    }
}

void SimulatorBus::TickModels() {
    const uint32_t now = TickCount();
    std::vector<std::shared_ptr<sim::DeviceModel>> models;
    for (const auto& s : slots_)
        models.push_back(s.model);
    for (const auto& m : models)
        m->Tick(now);
}

}  // namespace plat
