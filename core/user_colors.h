#pragma once
// The user colour slots of the colour chooser and their text file "customDefineColor.txt":
// one line "Color<letter>=<value as %06X>" per slot A..P, in slot order. A missing or bad
// line gives the slot's built-in default; lines after the sixteenth are kept as they are.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr char kUserColorFileName[] = "customDefineColor.txt";
inline constexpr int kUserColorSlotCount = 16;
// Slots shown as "UserDef1".."UserDef9"; the ninth may stand for "lighting off".
inline constexpr int kShownUserColorCount = 9;
inline constexpr int kOffUserSlot = 8;
inline constexpr int32_t kEmptyUserColor = -1;

// COLORREF values (red in the low byte), as the file writes them.
inline constexpr std::array<int32_t, kUserColorSlotCount> kDefaultUserColors{
    0x0000FF, 0x007FFF, 0x00FFFF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0xFFFFFF,
    0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000};

// The value of one line "key=hex" when its key is "Color" + letter (nothing otherwise).
std::optional<int32_t> ParseUserColorLine(std::string_view line, char letter);
std::string UserColorLine(char letter, int32_t value);

class UserColorTable {
public:
    UserColorTable();

    // Reads the file's text (nothing: no file) and rewrites the first sixteen lines in
    // the file's own form.
    void Load(const std::optional<std::string>& fileText);
    // The text the file is written with: every line ended by "\n".
    std::string Text() const;
    void Clear();

    int32_t Raw(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    // An empty slot counts as black.
    uint32_t Value(int slot) const;
    void Store(int slot, uint32_t color);

    // Among the shown slots (the off slot skipped when offered): the first holding the
    // colour, and the first empty one; -1 when there is none.
    int FindShown(uint32_t color, bool hasOffSlot) const;
    int FirstEmptyShown(bool hasOffSlot) const;

private:
    std::array<int32_t, kUserColorSlotCount> slots_{};
    std::vector<std::string> lines_;
};

}  // namespace core
