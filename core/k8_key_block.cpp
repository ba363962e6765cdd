/*
 * Converts button records between their fields and the mouse's bytes, one at a time or as the
 * whole area, and builds the factory area. Decoding carries the stored checksum along without
 * testing it, and encoding writes whatever the field holds. After a change to a layer or to
 * reserved508, UpdateChecksum must therefore run before the block is encoded.
 */
#include "core/k8_key_block.h"

#include "core/action_catalogue.h"
#include "core/byte_order.h"
#include "core/checksum.h"

namespace core {

namespace {
// MouseBtnLeft, MouseBtnRight, MouseBtnMid, MouseBtn4B, MouseBtn5F, DpiInc, DpiDec,
// KeyDisabled.
constexpr std::array<int, kK8ButtonCount> kDefaultActions = {4, 5, 6, 7, 8, 50, 51, 56};
}  // namespace

uint16_t KeyBlock::ComputeChecksum() const {
    auto bytes = Encode();
    // The sum stops at byte 510, so the old checksum in the encoded bytes does not affect the
    // result.
    return Checksum16(std::span<const uint8_t>(bytes.data(), kChecksumOffset), kChecksumStart);
}

bool KeyBlock::ChecksumOk(std::span<const uint8_t, kSize> bytes) {
    // Works on the raw bytes, so the verdict does not depend on a decode and encode giving back
    // the same bytes.
    return GetU16LE(bytes.data() + kChecksumOffset) ==
           Checksum16(bytes.first(kChecksumOffset), kChecksumStart);
}

std::array<uint8_t, KeyBlock::kSize> KeyBlock::Encode() const {
    std::array<uint8_t, kSize> out{};
    EncodeTo(out);
    return out;
}

void KeyBlock::EncodeTo(std::span<uint8_t, kSize> out) const {
    for (int l = 0; l < kK8LayerCount; ++l) {
        // An assignment is 254 bytes: layer 0 fills 0..253, layer 1 fills 254..507.
        layers[l].EncodeTo(
            out.subspan(ButtonAssignment::kSize * l).first<ButtonAssignment::kSize>());
    }
    PutU16LE(out.data() + kReservedOffset, reserved508);
    PutU16LE(out.data() + kChecksumOffset, checksum);
}

KeyBlock KeyBlock::Decode(std::span<const uint8_t, kSize> bytes) {
    KeyBlock b;
    for (int l = 0; l < kK8LayerCount; ++l) {
        b.layers[l] = ButtonAssignment::Decode(
            bytes.subspan(ButtonAssignment::kSize * l).first<ButtonAssignment::kSize>());
    }
    b.reserved508 = GetU16LE(bytes.data() + kReservedOffset);
    b.checksum = GetU16LE(bytes.data() + kChecksumOffset);
    return b;
}

std::array<uint8_t, kKeyAreaSize> EncodeKeyArea(const KeyArea& area) {
    std::array<uint8_t, kKeyAreaSize> out{};
    for (int k = 0; k < kK8ButtonCount; ++k) {
        area[k].EncodeTo(
            std::span<uint8_t>(out).subspan(KeyBlock::kSize * k).first<KeyBlock::kSize>());
    }
    return out;
}

KeyArea DecodeKeyArea(std::span<const uint8_t, kKeyAreaSize> bytes) {
    KeyArea area;
    for (int k = 0; k < kK8ButtonCount; ++k) {
        area[k] = KeyBlock::Decode(bytes.subspan(KeyBlock::kSize * k).first<KeyBlock::kSize>());
    }
    return area;
}

int DefaultButtonAction(int button) {
    // An index outside 0..7 gets the disabled action instead of reading past the table.
    return (button >= 0 && button < kK8ButtonCount) ? kDefaultActions[button] : kActionKeyDisabled;
}

KeyArea DefaultKeyArea() {
    KeyArea area;
    for (int k = 0; k < kK8ButtonCount; ++k) {
        const ButtonAssignment& entry = ActionEntry(DefaultButtonAction(k));
        area[k].layers = {entry, entry};
        // Has to follow the layers, which the sum covers.
        area[k].UpdateChecksum();
    }
    return area;
}

}  // namespace core
