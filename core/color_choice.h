#pragma once
// What the colour chooser is opened with and hands back, and what a device is given to
// preview while the chooser is open. Colours are COLORREF values (red in the low byte).
#include <array>
#include <cstdint>
#include <string>

namespace core {

inline constexpr int kStandardSwatchCount = 29;

// The standard swatches "[row][column]", eight to a row: the hues around the wheel, then
// white, the dark shades, silver and the pale tints.
inline constexpr std::array<uint32_t, kStandardSwatchCount> kStandardColors = {
    0x0000FF, 0x0060FF, 0x00A0FF, 0x00E0FF, 0x00FFC0, 0x00FF00, 0x80FF00, 0xFFFF00,
    0xFFA000, 0xFF4000, 0xFF0000, 0xFF0060, 0xFF00A0, 0xFF00FF, 0x8000FF, 0xFFFFFF,
    0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, 0xC0C0C0,
    0x8080FF, 0x80C8FF, 0x80FF80, 0xFFC880, 0xFF80C8,
};

struct ColorChoice {
    // Settings of the extended chooser; this program's callers leave them all at 0.
    struct Range {
        uint8_t enabled = 0;
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t value = 0;
        bool operator==(const Range&) const = default;
    };
    struct PlayTime {
        uint8_t enabled = 0;
        std::array<uint8_t, 4> directions{};
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t value = 0;
        bool operator==(const PlayTime&) const = default;
    };

    uint8_t customMode = 1;  // 1 custom controls, 0 one of the standard swatches
    uint32_t color = 0;
    uint8_t standardIndex = 0;  // 0..28
    uint8_t hasOffSlot = 0;     // the ninth user slot stands for "lighting off"
    uint8_t offChosen = 0;
    int32_t callerMode = 0;  // handed to the device with every preview
    Range speed;
    Range brightness;
    PlayTime playTime;

    bool operator==(const ColorChoice&) const = default;
};

// The read-out of a colour: red, green, blue as six upper-case hexadecimal digits.
inline std::string RgbHexText(uint32_t color) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int shift : {0, 8, 16}) {
        const unsigned byte = (color >> shift) & 0xFF;
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

}  // namespace core
