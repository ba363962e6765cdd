/*
 * Converts light-sync settings to and from a 50-byte little-endian image and keeps a saved and a
 * working copy of them. Loading checks the size and checksum of the file, falls back to defaults
 * that it writes back, and then makes both copies equal. Saving writes the saved copy only, so
 * edits made through the working record must be copied into it first. A separate function decides
 * whether a timer tick sends, waits or does nothing.
 */
#include "core/light_sync_data.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/checksum.h"

namespace core {

// Ties the size to the layout used by Encode and Decode: four single bytes, two 32-bit values,
// then the colours. A new field has to change both methods and this sum, and files of the old size
// will no longer load.
static_assert(LightSyncSettings::kSize == 12 + 4 * LightSyncSettings::kSyncColorCount);
static_assert(kLightSyncFileSize == 50);

std::array<uint8_t, LightSyncSettings::kSize> LightSyncSettings::Encode() const {
    std::array<uint8_t, kSize> out{};
    out[0] = effect;
    out[1] = rgbMode;
    out[2] = brightness;
    out[3] = speed;
    PutU32LE(out, 4, deviceMask);
    PutU32LE(out, 8, color);
    // Colours follow the 12-byte head in steps of four, so index 0 is at offset 12 and index 2 at
    // 20.
    for (std::size_t i = 0; i < kSyncColorCount; ++i)
        PutU32LE(out, 12 + 4 * i, syncColors[i]);
    return out;
}

// Exact inverse of Encode, so the offsets must change together. The fixed-extent span guarantees
// enough bytes, but field values are taken as they are, without range checks.
LightSyncSettings LightSyncSettings::Decode(std::span<const uint8_t, kSize> bytes) {
    LightSyncSettings s;
    s.effect = bytes[0];
    s.rgbMode = bytes[1];
    s.brightness = bytes[2];
    s.speed = bytes[3];
    s.deviceMask = GetU32LE(bytes, 4);
    s.color = GetU32LE(bytes, 8);
    for (std::size_t i = 0; i < kSyncColorCount; ++i)
        s.syncColors[i] = GetU32LE(bytes, 12 + 4 * i);
    return s;
}

uint16_t LightSyncChecksum(const LightSyncSettings& settings) {
    const auto bytes = settings.Encode();
    return Checksum16(bytes, kLightSyncChecksumStart);
}

std::array<uint8_t, kLightSyncFileSize> EncodeLightSyncFile(const LightSyncSettings& settings) {
    std::array<uint8_t, kLightSyncFileSize> out{};
    const auto bytes = settings.Encode();
    std::copy(bytes.begin(), bytes.end(), out.begin());
    // The checksum covers the settings bytes alone and sits right after them. DecodeLightSyncFile
    // must use the same start value, or each written file would be rejected.
    PutU16LE(out, LightSyncSettings::kSize, Checksum16(bytes, kLightSyncChecksumStart));
    return out;
}

std::optional<LightSyncSettings> DecodeLightSyncFile(std::span<const uint8_t> image) {
    // The exact size is checked first because first() and the checksum read below need those bytes
    // to exist; longer images are refused too.
    if (image.size() != kLightSyncFileSize)
        return std::nullopt;
    const auto body = image.first<LightSyncSettings::kSize>();
    if (GetU16LE(image, LightSyncSettings::kSize) != Checksum16(body, kLightSyncChecksumStart))
        return std::nullopt;
    return LightSyncSettings::Decode(body);
}

// Returns true only if the file was read and accepted. False means defaults are now in use,
// whether the file could not be read, had the wrong size or failed its checksum.
bool LightSyncData::Load(ByteFileIo& io, const std::filesystem::path& configDir) {
    const auto image = io.ReadWholeFile(configDir / kLightSyncFileName, kLightSyncFileSize);
    std::optional<LightSyncSettings> loaded;
    if (image)
        loaded = DecodeLightSyncFile(*image);
    if (loaded) {
        saved = *loaded;
        checksum = LightSyncChecksum(saved);
    } else {
        Reset();
        Save(io, configDir);
    }
    // Runs on both paths, so any unsaved working edits are lost on a load.
    working = saved;
    return loaded.has_value();
}

bool LightSyncData::Save(ByteFileIo& io, const std::filesystem::path& configDir) {
    checksum = LightSyncChecksum(saved);
    const auto image = EncodeLightSyncFile(saved);
    return io.WriteWholeFile(configDir / kLightSyncFileName, image);
}

// Leaves the working copy alone; Load brings it into line itself afterwards.
void LightSyncData::Reset() {
    saved = LightSyncSettings{};
    checksum = LightSyncChecksum(saved);
}

std::array<uint8_t, kLightSyncFileSize> LightSyncData::WorkingRecord() const {
    std::array<uint8_t, kLightSyncFileSize> out{};
    const auto bytes = working.Encode();
    std::copy(bytes.begin(), bytes.end(), out.begin());
    // Appends the stored checksum, which Load, Save and Reset compute from the saved copy, not one
    // computed from the working bytes above.
    PutU16LE(out, LightSyncSettings::kSize, checksum);
    return out;
}

// Uses only the settings part: the two checksum bytes are neither compared nor stored, and the
// saved copy stays unchanged until the caller updates it.
void LightSyncData::SetWorkingRecord(std::span<const uint8_t, kLightSyncFileSize> record) {
    working = LightSyncSettings::Decode(record.first<LightSyncSettings::kSize>());
}

std::array<uint8_t, 4> EncodeTickCount(uint32_t tickCount) {
    std::array<uint8_t, 4> out{};
    PutU32LE(out, 0, tickCount);
    return out;
}

// The stop conditions come before the temporary ones. If the program is terminating during a
// firmware update, the answer is Nothing, so no retry is requested; with the timer enabled and
// only the update running, it is RetryLater.
TickTimerStep DecideTickTimerStep(const TickTimerState& state) {
    if (state.terminating || !state.timerEnabled)
        return TickTimerStep::Nothing;
    if (state.firmwareUpdating || state.mainWindowLocked || state.skinEventActive)
        return TickTimerStep::RetryLater;
    return TickTimerStep::Send;
}

}  // namespace core
