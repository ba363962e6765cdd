#pragma once
// The bus behind a HID controller, chosen on the command line.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/hid/hid_controller.h"
#include "sim/device_model.h"

namespace plat {

// The devices the Simulator kind plugs in: the K8 mouse and its receiver. With a memory
// file the mouse starts from it (a missing or damaged file gives factory memory) and
// keeps what is written to it there, replaced whole so that it is never torn.
std::vector<std::shared_ptr<sim::DeviceModel>> MakeSimulatedDevices(
    const std::optional<std::filesystem::path>& memoryFile = std::nullopt);

// The state of a simulated mouse from a file: its bytes when the file has the size of a
// memory image, with or without the firmware version after it, else nothing. Writing
// keeps the old file until the new one is complete.
std::optional<std::vector<uint8_t>> LoadSimulatedMemory(const std::filesystem::path& file);
bool KeepSimulatedMemory(const std::filesystem::path& file, std::span<const uint8_t> memory);

}  // namespace plat
