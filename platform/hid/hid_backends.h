#pragma once
// The bus behind a HID controller, chosen on the command line.
#include <memory>
#include <vector>

#include "platform/hid/hid_controller.h"
#include "sim/device_model.h"

namespace plat {

// The devices the Simulator kind plugs in: the K8 mouse and its receiver.
std::vector<std::shared_ptr<sim::DeviceModel>> MakeSimulatedDevices();

}  // namespace plat
