#pragma once
// In-process HID bus of simulated devices. Plugging, unplugging and the models' input
// reports reach the controller through the event loop, after the transfer that caused
// them has returned, as they would from a real node.
#include <QObject>
#include <memory>
#include <vector>

#include "platform/hid/hid_bus.h"
#include "sim/device_model.h"
#include "sim/model_ticker.h"

namespace plat {

class SimulatorBus final : public HidBus {
public:
    SimulatorBus();
    ~SimulatorBus() override;

    // Returns the bus id of the plugged device, 0 while the model is absent by itself (it
    // is plugged in when it comes). Before Start() the device counts as present at
    // enumeration; afterwards its arrival is announced through the event loop. A model
    // that leaves and returns by itself gets a new id each time.
    uint64_t Plug(const std::shared_ptr<sim::DeviceModel>& model);
    // The device leaves for good; further transfers fail with -ENODEV. False for an
    // unknown id.
    bool Unplug(uint64_t id);
    sim::DeviceModel* Model(uint64_t id) const;
    std::vector<uint64_t> PluggedIds() const;

    bool Start(HidBusListener* listener) override;
    int Open(uint64_t id, bool write) override;
    void Close(uint64_t id) override;
    int Write(uint64_t id, std::span<const uint8_t> report) override;
    int SetFeature(uint64_t id, std::span<const uint8_t> report) override;
    int GetFeature(uint64_t id, std::span<uint8_t> report) override;

private:
    struct Slot {
        uint64_t id = 0;  // 0 while the model is off the bus
        std::shared_ptr<sim::DeviceModel> model;
        bool opened = false;
    };
    Slot* Find(uint64_t id);
    const Slot* Find(uint64_t id) const;
    Slot* FindModel(const sim::DeviceModel* model);
    HidBusDeviceInfo InfoOf(const Slot& slot) const;
    void SetPresent(sim::DeviceModel* model, bool present);
    void Post(std::function<void()> fn);

    HidBusListener* listener_ = nullptr;
    std::vector<Slot> slots_;
    uint64_t nextId_ = 1;
    QObject context_;
    sim::ModelTicker ticker_;
    // Guards posted calls against a bus destroyed before they run.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plat
