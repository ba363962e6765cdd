#pragma once
// The program's own files end in a 16-bit additive checksum: the sum of the bytes
// plus a fixed start value, modulo 65536.
#include <cstdint>
#include <span>

namespace core {

constexpr uint16_t Checksum16(std::span<const uint8_t> bytes, uint16_t start) {
    uint32_t sum = start;
    for (uint8_t b : bytes)
        sum += b;
    return static_cast<uint16_t>(sum);
}

// The loader reports end in the low byte of the sum of the bytes before it.
constexpr uint8_t Checksum8(std::span<const uint8_t> bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    return sum;
}

}  // namespace core
