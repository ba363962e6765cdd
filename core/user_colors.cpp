/*
 * Keeps sixteen user colours in two forms that must agree: slots_ holds the values, lines_ the
 * text lines of the file. Load parses the text into both, Store changes a slot together with its
 * line, and Text joins the lines for writing. A new table has the default colours but no lines, so
 * Text is empty until Load or Store has run. The value -1 marks an empty slot, which the lookups
 * keep apart from black.
 */
#include "core/user_colors.h"

#include <cstdio>

namespace core {
namespace {

char Letter(int slot) {
    return static_cast<char>('A' + slot);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<int32_t> ParseUserColorLine(std::string_view line, char letter) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return std::nullopt;
    const std::string_view key = line.substr(0, eq);
    // The key must match exactly, in case and without spaces, so a line standing in another slot's
    // place is refused.
    if (key.size() != 6 || key.substr(0, 5) != "Color" || key[5] != letter)
        return std::nullopt;
    std::string_view rest = line.substr(eq + 1);
    while (!rest.empty() && IsSpace(rest.front()))
        rest.remove_prefix(1);
    // The prefix is skipped only if a hex digit follows; a bare "0x" is read as the digit 0 and
    // ends at the x.
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
        rest.size() > 2 && HexDigit(rest[2]) >= 0)
        rest.remove_prefix(2);
    uint64_t value = 0;
    int digits = 0;
    for (char c : rest) {
        const int d = HexDigit(c);
        if (d < 0)
            break;
        value = value * 16 + static_cast<uint64_t>(d);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // A colour, or the empty mark; anything else would reach the mouse as a colour with
    // flag bits set.
    if (value > 0xFFFFFF && value != 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::string UserColorLine(char letter, int32_t value) {
    char buf[32];
    // The width 6 is a minimum: 0xFF is written as 0000FF, while -1 comes out as FFFFFFFF, which
    // ParseUserColorLine reads back as -1.
    std::snprintf(buf, sizeof buf, "Color%c=%06X", letter, static_cast<unsigned>(value));
    return buf;
}

UserColorTable::UserColorTable() {
    slots_ = kDefaultUserColors;
}

void UserColorTable::Clear() {
    lines_.clear();
}

void UserColorTable::Load(const std::optional<std::string>& fileText) {
    lines_.clear();
    if (fileText) {
        std::string_view text = *fileText;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            lines_.emplace_back(line);
            if (end == std::string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
    }
    // Slots go in order, so a missing line k is appended exactly at index k. A file with two good
    // lines keeps those colours and gains lines C to P from the defaults.
    for (int j = 0; j < kUserColorSlotCount; ++j) {
        const auto k = static_cast<std::size_t>(j);
        std::optional<int32_t> value;
        if (k < lines_.size())
            value = ParseUserColorLine(lines_[k], Letter(j));
        slots_[k] = value.value_or(kDefaultUserColors[k]);
        const std::string line = UserColorLine(Letter(j), slots_[k]);
        if (k < lines_.size())
            lines_[k] = line;
        else
            lines_.push_back(line);
    }
}

std::string UserColorTable::Text() const {
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += '\n';
    }
    return out;
}

uint32_t UserColorTable::Value(int slot) const {
    const int32_t v = Raw(slot);
    return v == kEmptyUserColor ? 0u : static_cast<uint32_t>(v);
}

void UserColorTable::Store(int slot, uint32_t color) {
    if (slot < 0 || slot >= kUserColorSlotCount)
        return;
    const auto k = static_cast<std::size_t>(slot);
    // The mask to 24 bits keeps a stored colour from equalling the empty mark: 0xFFFFFFFF becomes
    // white, 0xFFFFFF.
    slots_[k] = static_cast<int32_t>(color & 0xFFFFFF);
    const std::string line = UserColorLine(Letter(slot), slots_[k]);
    // Clear leaves slots_ alone, so storing slot 2 after it first recreates lines A and B from
    // there, and line C lands in its place.
    while (lines_.size() <= k)
        lines_.push_back(
            UserColorLine(Letter(static_cast<int>(lines_.size())), slots_[lines_.size()]));
    lines_[k] = line;
}

int UserColorTable::FindShown(uint32_t color, bool hasOffSlot) const {
    for (int j = 0; j < kShownUserColorCount; ++j) {
        if (hasOffSlot && j == kOffUserSlot)
            continue;
        // Value turns an empty slot into 0, so without the Raw test a search for black would stop
        // at an empty slot.
        if (Raw(j) != kEmptyUserColor && Value(j) == (color & 0xFFFFFF))
            return j;
    }
    return -1;
}

int UserColorTable::FirstEmptyShown(bool hasOffSlot) const {
    for (int j = 0; j < kShownUserColorCount; ++j) {
        if (hasOffSlot && j == kOffUserSlot)
            continue;
        if (Raw(j) == kEmptyUserColor)
            return j;
    }
    return -1;
}

}  // namespace core
