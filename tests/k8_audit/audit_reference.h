#pragma once
// A reference model of the K8 profile image and of the mouse, written from the record
// layouts alone, so the device code is checked against bytes it did not produce.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audit {

inline constexpr std::size_t kImageSize = 43456;
inline constexpr std::size_t kNameAt = 0;
inline constexpr std::size_t kLinkedPathAt = 42;
inline constexpr std::size_t kRecordsAt = 1084;
inline constexpr std::size_t kLaunchPathsAt = 5884;
inline constexpr std::size_t kSendTextsAt = 22556;
inline constexpr std::size_t kKeyAreaAt = 39228;
inline constexpr std::size_t kSettingsAt = 43324;
inline constexpr std::size_t kPointerAt = 43372;
inline constexpr std::size_t kTailZeroAt = 43422;
inline constexpr std::size_t kFileSumAt = 43454;

inline constexpr std::size_t RecordOffset(int key) {
    return kRecordsAt + 600 * static_cast<std::size_t>(key % 8) +
           300 * static_cast<std::size_t>(key / 8);
}

uint16_t Sum16(const uint8_t* bytes, std::size_t count, uint16_t start);

// The 46 default bytes of the settings block followed by its checksum.
std::array<uint8_t, 48> DefaultSettingsBlock();
// 254-byte assignment of the default function of button k (0..7).
std::array<uint8_t, 254> DefaultAssignment(int button);
std::array<uint8_t, 512> DefaultKeyBlock(int button);
std::vector<uint8_t> DefaultProfileImage(int profile);

// Field name of an offset in the image, for messages about differing bytes.
std::string DescribeOffset(std::size_t offset);

}  // namespace audit
