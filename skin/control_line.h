#pragma once
// The control lines of a skin file's "BUTTONPOS" section, scanned exactly as the format
// "%[^,],%[^0-9]%d,%d,%d,%d,%d,%d,%d,%d" would scan them: parsing stops at the first
// field that does not match and the later fields keep their defaults.
#include <array>
#include <string>
#include <string_view>

struct ControlLine {
    static constexpr std::size_t kMaxField = 259;  // longer names and flags are cut
    std::string name;
    std::string flags;
    // x, y, w, h, e1, e2, e3, e4
    std::array<int, 8> values{0, 0, 0, 0, -32768, -32768, -1, -1};
    int fieldsScanned = 0;  // conversions that matched, 0..10

    bool IsOnce() const { return flags.find("ONCE,") != std::string::npos; }
    // A line without a name or without a positive width and height makes no control.
    bool CreatesControl() const { return !name.empty() && values[2] > 0 && values[3] > 0; }
};

ControlLine ParseControlLine(std::string_view line);
