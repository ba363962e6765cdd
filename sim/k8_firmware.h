#pragma once
// Firmware images for the simulated mouse (never for real hardware). The simulated
// loader accepts an image whose length field (offset 28) matches what was written, and
// whose 32-bit sum at offset 24 covers the bytes from 32 to the last whole word; after
// the reset the mouse runs the version at offset 32.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

std::vector<uint8_t> MakeK8FirmwareImage(std::size_t length, uint16_t version, uint32_t seed = 1);

// The version the image carries when `written` bytes of it reached the mouse intact.
std::optional<uint16_t> K8FirmwareImageVersion(std::span<const uint8_t> memory, uint32_t written);

}  // namespace sim
