#pragma once
// Ticks the models a host serves, and only while one of them has work due: a one-shot
// timer re-armed from the shortest interval the models ask for, so idle models cost the
// host no wake-ups. Both hosts (the in-process bus, the socket server) use it.
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/device_model.h"

namespace sim {

class ModelTicker {
public:
    ModelTicker();
    ~ModelTicker();
    ModelTicker(const ModelTicker&) = delete;
    ModelTicker& operator=(const ModelTicker&) = delete;

    // The ticker takes the model's wake-up hook while the model is added.
    void Add(std::shared_ptr<DeviceModel> model);
    void Remove(const DeviceModel* model);

    // Re-reads the models' intervals; hosts call it after every transfer. Never delays a
    // tick that is due sooner.
    void Update();
    bool Armed() const { return timer_.isActive(); }

    // Milliseconds of a monotonic clock, wrapping, as the models get them.
    static uint32_t NowMs();

private:
    std::vector<std::shared_ptr<DeviceModel>> models_;
    QTimer timer_;
};

}  // namespace sim
