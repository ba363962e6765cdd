#pragma once
// Firmware images as the loaders take them: the version in a firmware file's name, the
// kind-5 binary image (written to the mouse unchanged) and the Intel HEX image of loader
// kinds 3 and 4 with its header checks. Every check here runs before the first erase.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

// name = prefix, one or two hexadecimal digits, "." and the extension (the extension in
// any case). Returns the digits' value; nothing for any other name.
std::optional<int> ParseFirmwareFileVersion(std::string_view name, std::string_view prefix,
                                            std::string_view extension);

// Kind 5: at least 37 bytes, at most 16 pages of 4 KiB (the write offset is 16 bits),
// and the 32-bit little-endian value at offset 28 equals the length.
inline constexpr std::size_t kKind5MinSize = 37;
inline constexpr std::size_t kKind5PageSize = 4096;
inline constexpr std::size_t kKind5MaxPages = 16;
inline constexpr std::size_t kKind5MaxSize = kKind5PageSize * kKind5MaxPages;
inline constexpr std::size_t kKind5LengthOffset = 28;

enum class Kind5Problem { None, TooShort, TooLong, LengthField };
Kind5Problem CheckKind5Image(std::span<const uint8_t> image);
// Pages the erase request names: (length / 4096) + 1, at most 16.
uint8_t Kind5ErasePages(std::size_t length);

// Intel HEX decoded into a 64 KiB image (0xFF where no record wrote).
struct HexImage {
    static constexpr std::size_t kSize = 65536;
    std::array<uint8_t, kSize> bytes;
    std::bitset<kSize> written;
    uint16_t sum = 0;  // 16-bit sum of all 65536 bytes
};
// Nothing when a line is malformed, too long (over 255 characters), has a wrong
// checksum or a count that disagrees with its length, when a data record runs past
// 0xFFFF or writes a byte another record wrote, or when no data record exists.
std::optional<HexImage> DecodeIntelHex(std::string_view text, std::string* problem = nullptr);
// The file name ends in "hex" or "HEX" (only these two spellings).
bool HasHexExtension(std::string_view path);

// Kinds 3 and 4: base, identification bytes and the accepted range of the last address.
struct HexLoaderLayout {
    uint16_t base;
    std::array<uint8_t, 5> ident;
    uint16_t endAbove;  // E must lie strictly between these two
    uint16_t endBelow;
};
const HexLoaderLayout& HexLayoutForKind(int kind);  // kind 3 or 4

// The header at the base: 32-bit sum of base+4..E, E in range, the identification bytes,
// idText and its zero, 0x02, the version characters and a zero. Every byte from the base
// to E must have been written by a record (a gap would be flashed as 0xFF).
bool CheckHexImage(const HexImage& image, int kind, std::string_view idText, uint16_t version,
                   std::string* problem = nullptr);
uint16_t HexImageEnd(const HexImage& image, int kind);

// The unlock sequence before the HEX loader's enter request: a header and eight rows of
// a table, sent as nine 8-byte feature reports (byte 0 of each becomes the report id).
struct HexLoaderUnlock {
    std::array<uint8_t, 8> header;
    std::array<uint8_t, 64> table;
};
const HexLoaderUnlock& HexUnlockForKind(int kind);  // kind 3 or 4

}  // namespace core
