/*
 * Moves values between a button's record and the setup pages in both directions and keeps no state
 * of its own. Loading starts from a default page and fills in what the record's events give;
 * applying writes the event words into the same slots that loading reads, so both sides must
 * change together. Number texts go through one digit parser: what it refuses is stored as 0 and
 * counts as below the minimum in a box check.
 */
#include "core/setup_modes.h"

#include <algorithm>

namespace core {
namespace {

// Index j is also the index in page.modifiers, in record.shortcutModifiers and of the event slot
// that takes the word, so the order must stay the same in all of them.
constexpr uint16_t kModifierWords[4] = {kShortcutCtrl, kShortcutShift, kShortcutAlt, kShortcutWin};

// Digits only; anything else, or nothing, is not a number.
std::optional<long> ParseNumber(std::u16string_view text) {
    // Nine digits (at most 999999999) fit a 32-bit long, so the sum below cannot overflow; a
    // longer text counts as no number.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

uint8_t Limited(std::u16string_view text, long max) {
    return static_cast<uint8_t>(std::clamp(ParseNumber(text).value_or(0), 0L, max));
}

}  // namespace

// An unnamed key gives word 0 as well as an empty name, and LoadKeyRepeatPage tests that word to
// tell that there is no key.
CapturedKey CaptureFromWord(const SystemKeyNames& keys, MacroEvent word) {
    NamedKey named = KeyNameFromCode(keys, KeyCodeFromEvent(word));
    if (named.name.empty())
        return {};
    return {std::move(named.name), word};
}

ShortcutPage LoadShortcutPage(const MacroRecord& record, const SystemKeyNames& keys) {
    ShortcutPage page;
    // The key sits in the fifth slot because ApplyShortcutPage keeps slots 0 to 3 for the
    // modifiers, even when none is checked.
    if (record.assignment.eventCount != 0)
        page.key = CaptureFromWord(keys, record.assignment.events[4]);
    page.none = record.shortcutNone == 1;
    for (int j = 0; j < 4; ++j)
        page.modifiers[j] = !page.none && record.shortcutModifiers[j] != 0;
    return page;
}

bool ApplyShortcutPage(const ShortcutPage& page, MacroRecord& record) {
    std::array<MacroEvent, 5> words{};
    bool anyModifier = false;
    if (!page.none) {
        for (int j = 0; j < 4; ++j) {
            words[j] = page.modifiers[j] ? kModifierWords[j] : 0;
            anyModifier = anyModifier || page.modifiers[j];
        }
    }
    words[4] = page.key.word;
    // Tested before the record is touched, so a refused page leaves it as it was.
    if (words[4] == 0 && !anyModifier)
        return false;
    // With "none" set the old modifier flags stay in the record; LoadShortcutPage ignores them as
    // long as shortcutNone is 1.
    if (!page.none) {
        for (int j = 0; j < 4; ++j)
            record.shortcutModifiers[j] = page.modifiers[j] ? 1 : 0;
    }
    record.shortcutNone = page.none ? 1 : 0;
    // Only the counted words are the shortcut's; the others keep what the entry held.
    ButtonAssignment& a = record.assignment;
    std::copy(words.begin(), words.end(), a.events.begin());
    a.eventCount = 5;
    a.repeatCount = 0;
    return true;
}

RepeatPage LoadMouseRepeatPage(const MacroRecord& record) {
    RepeatPage page;
    const ButtonAssignment& a = record.assignment;
    if (a.eventCount == 0)
        return page;
    if (a.events[0] & kMouseRight)
        page.button = 1;
    else if (a.events[0] & kMouseMiddle)
        page.button = 2;
    page.speed = a.events[1] & 0xFF;
    page.repeat = a.repeatCount;
    return page;
}

RepeatPage LoadKeyRepeatPage(const MacroRecord& record, const SystemKeyNames& keys) {
    RepeatPage page;
    const ButtonAssignment& a = record.assignment;
    if (a.eventCount == 0)
        return page;
    page.key = CaptureFromWord(keys, a.events[0]);
    if (page.key.word == 0)
        return page;
    page.speed = a.events[1] & 0xFF;
    page.repeat = a.repeatCount;
    return page;
}

namespace {
// Builds press, delay, release, delay with the same delay twice. Both numbers are cut to a byte:
// "300" is stored as 255 and an empty text as 0.
void StoreRepeat(MacroEvent press, MacroEvent release, std::u16string_view speedText,
                 std::u16string_view repeatText, MacroRecord& record) {
    const uint8_t s = Limited(speedText, 255);
    ButtonAssignment& a = record.assignment;
    a.events[0] = press;
    a.events[1] = DelayEvent(s);
    a.events[2] = release;
    a.events[3] = DelayEvent(s);
    a.eventCount = 4;
    a.repeatCount = Limited(repeatText, 255);
}
}  // namespace

void ApplyMouseRepeatPage(int buttonTag, std::u16string_view speedText,
                          std::u16string_view repeatText, MacroRecord& record) {
    const uint16_t b = buttonTag == 1 ? kMouseRight : buttonTag == 2 ? kMouseMiddle : kMouseLeft;
    StoreRepeat(MouseEvent(b, false), MouseEvent(b, true), speedText, repeatText, record);
}

bool ApplyKeyRepeatPage(MacroEvent keyWord, std::u16string_view speedText,
                        std::u16string_view repeatText, MacroRecord& record) {
    if (keyWord == 0)
        return false;
    // The mask drops the top two bits of the press word before the release flag is set; the low 14
    // bits stay, so both events name the same key.
    StoreRepeat(keyWord, static_cast<MacroEvent>((keyWord & 0x3FFF) | kEventRelease), speedText,
                repeatText, record);
    return true;
}

// With limits 1 and 255, "0" gives 1, "300" gives 255 and "12" gives nullopt.
std::optional<int> ClampNumberBox(std::u16string_view text, int min, int max) {
    const std::optional<long> n = ParseNumber(text);
    if (!n || *n < min)
        return min;
    if (*n > max)
        return max;
    return std::nullopt;
}

}  // namespace core
