#pragma once
// Models that leave the bus and come back by themselves (the K8 mouse switching between
// cable and receiver, a vanish fault, the loader's reset). Hosts watch them and plug or
// unplug them; every other model is always present.
#include <functional>

#include "sim/device_model.h"

namespace sim {

// Calls changed(present) from the model's Tick when it leaves or returns; a null
// function stops watching. False for a model that never changes by itself.
bool WatchPresence(DeviceModel& model, std::function<void(bool present)> changed);
bool ModelPresent(const DeviceModel& model);

}  // namespace sim
