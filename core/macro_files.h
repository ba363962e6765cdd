#pragma once
// The macro store file "macro.kiv" and the single-macro ".macro" exchange file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/macro_record.h"

namespace core {

constexpr std::size_t kMaxMacros = 100;
constexpr std::size_t kMacroStoreFileSize = 2 + kMaxMacros * MacroRecord::kSize + 2;  // 30004
constexpr uint16_t kMacroStoreChecksumStart = 0xDBDB;
constexpr std::size_t kMacroFileSize = MacroRecord::kSize + 2;  // 302
constexpr uint16_t kMacroFileChecksumStart = 0x9999;

static_assert(kMacroStoreFileSize == 30004);
static_assert(kMacroFileSize == 302);

// The store block: count and all 100 slots (slots at or beyond count are unused).
struct MacroStoreImage {
    uint16_t count = 0;
    std::array<MacroRecord, kMaxMacros> slots{};

    std::vector<uint8_t> Encode() const;  // 30004 bytes, checksum included
    // Valid only with exactly 30004 bytes, count <= 100 and a matching checksum.
    static std::optional<MacroStoreImage> Decode(std::span<const uint8_t> bytes);
};

uint16_t StoreChecksum(std::span<const uint8_t> firstBytes30002);
uint16_t RecordChecksum(std::span<const uint8_t, MacroRecord::kSize> record);

std::array<uint8_t, kMacroFileSize> EncodeMacroFile(const MacroRecord& record);
// Valid only with exactly 302 bytes and a matching checksum.
std::optional<MacroRecord> DecodeMacroFile(std::span<const uint8_t> bytes);

}  // namespace core
