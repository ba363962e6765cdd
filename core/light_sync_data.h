#pragma once
// The light-sync settings the program keeps for devices that synchronise their lighting,
// with their file "lightSyncData.bin" (48 bytes and a 16-bit checksum), and the periodic
// tick count sent to devices that take one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "core/byte_file_io.h"

namespace core {

struct LightSyncSettings {
    static constexpr std::size_t kSize = 48;
    static constexpr std::size_t kSyncColorCount = 9;

    uint8_t effect = 1;  // 0 all light, 1 breathe, 2 colourful cycle, 3 light trails
    uint8_t rgbMode = 0;
    uint8_t brightness = 3;       // 0..3
    uint8_t speed = 3;            // 0..3
    uint32_t deviceMask = 0;      // bit j: device kind j takes part
    uint32_t color = 0x00FF0000;  // COLORREF
    std::array<uint32_t, kSyncColorCount> syncColors{0x000000FF, 0x00007FFF, 0x0000FFFF,
                                                     0x0000FF00, 0x00FF0000, 0x00FFFF00,
                                                     0x00FF00FF, 0x00FFFFFF, 0x00000000};

    std::array<uint8_t, kSize> Encode() const;
    static LightSyncSettings Decode(std::span<const uint8_t, kSize> bytes);

    bool operator==(const LightSyncSettings&) const = default;
};

inline constexpr char kLightSyncFileName[] = "lightSyncData.bin";
inline constexpr std::size_t kLightSyncFileSize = LightSyncSettings::kSize + 2;
inline constexpr uint16_t kLightSyncChecksumStart = 0x5678;

uint16_t LightSyncChecksum(const LightSyncSettings& settings);

// The file image: the settings and their checksum, little-endian.
std::array<uint8_t, kLightSyncFileSize> EncodeLightSyncFile(const LightSyncSettings& settings);
// Nothing for an image of the wrong size or checksum.
std::optional<LightSyncSettings> DecodeLightSyncFile(std::span<const uint8_t> image);

// The saved copy mirrors the file; the light-sync dialog edits the working copy.
class LightSyncData {
public:
    LightSyncSettings saved;
    LightSyncSettings working;
    uint16_t checksum = LightSyncChecksum(LightSyncSettings{});

    // Start-up: a missing or bad file is replaced by the defaults, which are written back.
    // The working copy follows the saved one. True when the file was good.
    bool Load(ByteFileIo& io, const std::filesystem::path& configDir);
    // Writes the saved copy; a failure leaves the old file and is only reported.
    bool Save(ByteFileIo& io, const std::filesystem::path& configDir);
    void Reset();

    // The 50 bytes the light-sync dialog edits in place: the working copy and the stored
    // checksum word, which the dialog hands back unchanged.
    std::array<uint8_t, kLightSyncFileSize> WorkingRecord() const;
    void SetWorkingRecord(std::span<const uint8_t, kLightSyncFileSize> record);
};

// The tick-count timer: its normal interval, and the retry while a long operation, a
// locked main window or a skin handler keeps the devices busy.
inline constexpr int kTickCountIntervalMs = 10000;
inline constexpr int kTickCountRetryMs = 1000;

// What a device's tick report carries: the 32-bit tick count, little-endian.
std::array<uint8_t, 4> EncodeTickCount(uint32_t tickCount);

enum class TickTimerStep { Nothing, RetryLater, Send };

struct TickTimerState {
    bool terminating = false;
    bool timerEnabled = true;
    bool firmwareUpdating = false;
    bool mainWindowLocked = false;
    bool skinEventActive = false;
};

// One tick of the timer: RetryLater means interval kTickCountRetryMs and restart; Send
// means send the tick count to all devices (which sets the interval back to normal).
TickTimerStep DecideTickTimerStep(const TickTimerState& state);

}  // namespace core
