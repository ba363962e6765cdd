#pragma once
// The mouse's 48-byte settings block (memory 0x0000..0x002F), also carried in every
// profile. The checksum is a stored field: Encode writes it as it stands, so a block
// read from the mouse or a file round-trips byte for byte; UpdateChecksum seals it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct DpiStage {
    uint8_t enabled = 0;   // 0/1
    uint8_t dpiIndex = 0;  // DPI = 200 * (index + 1)
    Rgb color;
    bool operator==(const DpiStage&) const = default;
};

// Report-rate codes of `reportRate`.
inline constexpr uint8_t kRate1000Hz = 8;
inline constexpr uint8_t kRate2000Hz = 4;
inline constexpr uint8_t kRate4000Hz = 2;
inline constexpr uint8_t kRate8000Hz = 1;
inline constexpr uint8_t kMultiColorFlag = 0x80;  // in lightEffect
inline constexpr int kDpiStageCount = 5;

// Marker in the checksum bytes of a preview report; zeros end the preview.
inline constexpr uint8_t kPreviewMark = 0x32;

struct SettingsBlock {
    static constexpr std::size_t kSize = 48;
    static constexpr uint16_t kChecksumStart = 0x3EFF;
    static constexpr std::size_t kChecksumOffset = 46;

    uint8_t reportRate = 0;
    uint8_t dpiStage = 0;
    uint8_t lightOn = 0;
    uint8_t lightEffect = 0;  // bits 0..6 effect, bit 7 multi-colour
    uint8_t lightSpeed = 0;
    uint8_t lightBrightness = 0;
    std::array<DpiStage, kDpiStageCount> dpiStages{};
    uint8_t zero31 = 0;
    std::array<uint8_t, 5> reserved32{};
    Rgb lightColor;
    std::array<uint8_t, 3> reserved40{};
    uint8_t comboKey = 0;
    std::array<uint8_t, 2> reserved44{};
    uint16_t checksum = 0;

    // The factory block of a new profile, checksum included.
    static SettingsBlock Defaults();

    static bool IsReportRateCode(uint8_t code);

    uint16_t ComputeChecksum() const;
    void UpdateChecksum() { checksum = ComputeChecksum(); }
    bool ChecksumOk() const { return checksum == ComputeChecksum(); }
    static bool ChecksumOk(std::span<const uint8_t, kSize> bytes);

    std::array<uint8_t, kSize> Encode() const;
    void EncodeTo(std::span<uint8_t, kSize> out) const;
    static SettingsBlock Decode(std::span<const uint8_t, kSize> bytes);

    bool operator==(const SettingsBlock&) const = default;
};

}  // namespace core
