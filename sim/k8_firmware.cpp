/*
 * Builds pseudo-random firmware images from a seed and reads the version back out of one after
 * checking it. Builder and checker both go through Sum, so they agree on which bytes the checksum
 * covers.
 */
#include "sim/k8_firmware.h"

#include "core/byte_order.h"

namespace sim {

namespace {

// The loader's writes carry whole 32-bit words, so a last odd byte or three never arrive.
uint32_t Sum(std::span<const uint8_t> image, std::size_t length) {
    uint32_t sum = 0;
    // Starting at 32 keeps the sum and length fields out of the sum. A length of 39 is summed up
    // to byte 35.
    for (std::size_t i = 32; i < (length & ~std::size_t{3}); ++i)
        sum += image[i];
    return sum;
}

}  // namespace

std::vector<uint8_t> MakeK8FirmwareImage(std::size_t length, uint16_t version, uint32_t seed) {
    std::vector<uint8_t> image(length, 0);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : image) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    if (length < 36)
        return image;
    core::PutU32LE(image.data() + 28, static_cast<uint32_t>(length));
    core::PutU16LE(image.data() + 32, version);
    // Goes last, since the sum covers the version bytes just stored.
    core::PutU32LE(image.data() + 24, Sum(image, length));
    return image;
}

std::optional<uint16_t> K8FirmwareImageVersion(std::span<const uint8_t> memory, uint32_t written) {
    if (memory.size() < 37)
        return std::nullopt;
    const uint32_t length = core::GetU32LE(memory.data() + 28);
    // The length is bounded before Sum uses it as an index limit.
    if (length < 37 || length > memory.size() || written < (length & ~3u) ||
        core::GetU32LE(memory.data() + 24) != Sum(memory, length)) {
        return std::nullopt;
    }
    return core::GetU16LE(memory.data() + 32);
}

}  // namespace sim
