/*
 * Builds and checks the two byte images that hold macro records: the whole store and a single
 * exported macro. Each ends in a 16-bit little-endian checksum over everything before it, computed
 * from its own start value. Decoding tests size and checksum before any record is parsed and
 * returns nothing at the first mismatch.
 */
#include "core/macro_files.h"

#include "core/byte_order.h"
#include "core/checksum.h"

namespace core {

namespace {
constexpr std::size_t kChecksumOffset = kMacroStoreFileSize - 2;
}

uint16_t StoreChecksum(std::span<const uint8_t> firstBytes30002) {
    return Checksum16(firstBytes30002, kMacroStoreChecksumStart);
}

uint16_t RecordChecksum(std::span<const uint8_t, MacroRecord::kSize> record) {
    return Checksum16(record, kMacroFileChecksumStart);
}

std::vector<uint8_t> MacroStoreImage::Encode() const {
    std::vector<uint8_t> out(kMacroStoreFileSize, 0);
    PutU16LE(out.data(), count);
    for (std::size_t i = 0; i < kMaxMacros; ++i) {
        // The two count bytes come first, so slot 0 starts at offset 2 and slot 1 at 302. Slots
        // beyond count are written too, which keeps the size fixed.
        std::span<uint8_t, MacroRecord::kSize> slot(out.data() + 2 + i * MacroRecord::kSize,
                                                    MacroRecord::kSize);
        slots[i].EncodeTo(slot);
    }
    PutU16LE(out.data() + kChecksumOffset,
             StoreChecksum(std::span<const uint8_t>(out.data(), kChecksumOffset)));
    return out;
}

std::optional<MacroStoreImage> MacroStoreImage::Decode(std::span<const uint8_t> bytes) {
    if (bytes.size() != kMacroStoreFileSize)
        return std::nullopt;
    uint16_t count = GetU16LE(bytes, 0);
    // The store's loops use count as their limit on the 100 slots, so a larger value must not get
    // through.
    if (count > kMaxMacros)
        return std::nullopt;
    if (StoreChecksum(bytes.first(kChecksumOffset)) != GetU16LE(bytes, kChecksumOffset))
        return std::nullopt;
    MacroStoreImage image;
    image.count = count;
    for (std::size_t i = 0; i < kMaxMacros; ++i) {
        image.slots[i] = MacroRecord::Decode(
            bytes.subspan(2 + i * MacroRecord::kSize).first<MacroRecord::kSize>());
    }
    return image;
}

std::array<uint8_t, kMacroFileSize> EncodeMacroFile(const MacroRecord& record) {
    std::array<uint8_t, kMacroFileSize> out{};
    std::span<uint8_t, MacroRecord::kSize> body(out.data(), MacroRecord::kSize);
    record.EncodeTo(body);
    PutU16LE(out.data() + MacroRecord::kSize, RecordChecksum(body));
    return out;
}

std::optional<MacroRecord> DecodeMacroFile(std::span<const uint8_t> bytes) {
    // The size has to be tested first, because the 300-byte body and the checksum at offset 300
    // are taken without further checks.
    if (bytes.size() != kMacroFileSize)
        return std::nullopt;
    auto body = bytes.first<MacroRecord::kSize>();
    if (RecordChecksum(body) != GetU16LE(bytes, MacroRecord::kSize))
        return std::nullopt;
    return MacroRecord::Decode(body);
}

}  // namespace core
