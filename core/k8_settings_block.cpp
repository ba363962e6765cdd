/*
 * Translates the mouse's 48-byte settings block between raw bytes and named fields, and works out
 * the checksum held in its last two bytes. Decode and EncodeTo mirror each other offset by offset,
 * so a change to one needs the same change in the other or a block stops surviving the round trip.
 * Neither of them checks a field value or the checksum. A caller that edits fields has to run
 * UpdateChecksum before encoding, and one that receives raw bytes can test them with the static
 * ChecksumOk before decoding.
 */
#include "core/k8_settings_block.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/checksum.h"

namespace core {

namespace {

// Covers bytes 0..45 only; Defaults adds the checksum. The order must follow the offsets used in
// Decode. Leaving out a value would still compile: the tail would be zero-filled and the later
// fields would move down by one byte.
constexpr std::array<uint8_t, SettingsBlock::kChecksumOffset> kDefaultBytes = {
    1,   2,  1,   128, 1,   3,  // 8000 Hz, stage 2, on, multi-colour, speed, bright
    1,   1,  255, 0,   0,       // 400 DPI red
    1,   3,  0,   0,   255,     // 800 DPI blue
    1,   7,  0,   255, 0,       // 1600 DPI green
    1,   15, 255, 255, 0,       // 3200 DPI yellow
    1,   31, 255, 255, 255,     // 6400 DPI white
    0,   0,  0,   20,  0,   0,  // byte 31, reserved 32..36
    255, 0,  0,                 // lighting colour
    255, 0,  0,                 // reserved 40..42
    1,   0,  0,                 // compound key, reserved 44..45
};

}  // namespace

SettingsBlock SettingsBlock::Defaults() {
    std::array<uint8_t, kSize> bytes{};
    std::copy(kDefaultBytes.begin(), kDefaultBytes.end(), bytes.begin());
    // Bytes 46 and 47 are still zero here, so the decoded checksum is 0 until UpdateChecksum
    // replaces it.
    SettingsBlock block = Decode(bytes);
    block.UpdateChecksum();
    return block;
}

bool SettingsBlock::IsReportRateCode(uint8_t code) {
    // The code is the divisor of 8000 Hz: code 4 gives 8000 / 4 = 2000 Hz. Values in between, such
    // as 3, are rejected, and so is 0, which a default-constructed block holds.
    return code == kRate1000Hz || code == kRate2000Hz || code == kRate4000Hz || code == kRate8000Hz;
}

uint16_t SettingsBlock::ComputeChecksum() const {
    auto bytes = Encode();
    // The encoded bytes include the old checksum, but the span stops at byte 45, so the result
    // does not depend on it and sealing a block twice gives the same value.
    return Checksum16(std::span<const uint8_t>(bytes.data(), kChecksumOffset), kChecksumStart);
}

bool SettingsBlock::ChecksumOk(std::span<const uint8_t, kSize> bytes) {
    // Works on the raw bytes without decoding. The range and start value must match those in
    // ComputeChecksum, or blocks sealed by UpdateChecksum would fail here.
    return GetU16LE(bytes.data() + kChecksumOffset) ==
           Checksum16(bytes.first(kChecksumOffset), kChecksumStart);
}

std::array<uint8_t, SettingsBlock::kSize> SettingsBlock::Encode() const {
    std::array<uint8_t, kSize> out{};
    EncodeTo(out);
    return out;
}

void SettingsBlock::EncodeTo(std::span<uint8_t, kSize> out) const {
    uint8_t* p = out.data();
    p[0] = reportRate;
    p[1] = dpiStage;
    p[2] = lightOn;
    p[3] = lightEffect;
    p[4] = lightSpeed;
    p[5] = lightBrightness;
    for (int s = 0; s < kDpiStageCount; ++s) {
        // Stage records are five bytes long from offset 6: stage 4 starts at 6 + 5 * 4 = 26 and
        // ends at 30, right before byte 31.
        uint8_t* q = p + 6 + 5 * s;
        q[0] = dpiStages[s].enabled;
        q[1] = dpiStages[s].dpiIndex;
        q[2] = dpiStages[s].color.red;
        q[3] = dpiStages[s].color.green;
        q[4] = dpiStages[s].color.blue;
    }
    p[31] = zero31;
    // Reserved bytes are written back as stored, not zeroed: they lie inside the checksummed
    // range, and the defaults hold a non-zero one at byte 34.
    for (std::size_t i = 0; i < reserved32.size(); ++i)
        p[32 + i] = reserved32[i];
    p[37] = lightColor.red;
    p[38] = lightColor.green;
    p[39] = lightColor.blue;
    for (std::size_t i = 0; i < reserved40.size(); ++i)
        p[40 + i] = reserved40[i];
    p[43] = comboKey;
    p[44] = reserved44[0];
    p[45] = reserved44[1];
    PutU16LE(p + kChecksumOffset, checksum);
}

SettingsBlock SettingsBlock::Decode(std::span<const uint8_t, kSize> bytes) {
    const uint8_t* p = bytes.data();
    SettingsBlock b;
    b.reportRate = p[0];
    b.dpiStage = p[1];
    b.lightOn = p[2];
    b.lightEffect = p[3];
    b.lightSpeed = p[4];
    b.lightBrightness = p[5];
    for (int s = 0; s < kDpiStageCount; ++s) {
        const uint8_t* q = p + 6 + 5 * s;
        // Bytes are taken over unchecked, so enabled can hold a value other than 0 or 1 and still
        // encodes back to the same byte.
        b.dpiStages[s] = DpiStage{q[0], q[1], Rgb{q[2], q[3], q[4]}};
    }
    b.zero31 = p[31];
    for (std::size_t i = 0; i < b.reserved32.size(); ++i)
        b.reserved32[i] = p[32 + i];
    b.lightColor = Rgb{p[37], p[38], p[39]};
    for (std::size_t i = 0; i < b.reserved40.size(); ++i)
        b.reserved40[i] = p[40 + i];
    b.comboKey = p[43];
    b.reserved44 = {p[44], p[45]};
    b.checksum = GetU16LE(p + kChecksumOffset);
    return b;
}

}  // namespace core
