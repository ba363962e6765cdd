#pragma once
// The mouse's 512-byte record of one physical button: the assignments of both layers,
// two bytes carried as they are, and a checksum. The key area (0xE000..0xEFFF) holds
// eight of them in button order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/button_assignment.h"

namespace core {

inline constexpr int kK8ButtonCount = 8;
inline constexpr int kK8LayerCount = 2;

struct KeyBlock {
    static constexpr std::size_t kSize = 512;
    static constexpr uint16_t kChecksumStart = 0x3EFF;
    static constexpr std::size_t kReservedOffset = 508;
    static constexpr std::size_t kChecksumOffset = 510;

    std::array<ButtonAssignment, kK8LayerCount> layers{};
    uint16_t reserved508 = 0;
    uint16_t checksum = 0;

    uint16_t ComputeChecksum() const;
    void UpdateChecksum() { checksum = ComputeChecksum(); }
    bool ChecksumOk() const { return checksum == ComputeChecksum(); }
    static bool ChecksumOk(std::span<const uint8_t, kSize> bytes);

    std::array<uint8_t, kSize> Encode() const;
    void EncodeTo(std::span<uint8_t, kSize> out) const;
    static KeyBlock Decode(std::span<const uint8_t, kSize> bytes);

    bool operator==(const KeyBlock&) const = default;
};

static_assert(2 * ButtonAssignment::kSize + 4 == KeyBlock::kSize);

inline constexpr std::size_t kKeyAreaSize = kK8ButtonCount * KeyBlock::kSize;
using KeyArea = std::array<KeyBlock, kK8ButtonCount>;

std::array<uint8_t, kKeyAreaSize> EncodeKeyArea(const KeyArea& area);
KeyArea DecodeKeyArea(std::span<const uint8_t, kKeyAreaSize> bytes);

// The factory assignment of button k (both layers): left, right, middle, backward,
// forward, DPI up, DPI down, off. Index into the action catalogue.
int DefaultButtonAction(int button);
// The eight factory key blocks, checksums included.
KeyArea DefaultKeyArea();

}  // namespace core
