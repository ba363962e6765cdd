#pragma once
// The three small pages of the setup window as values: shortcut (mode 0), mouse-button
// repeat (mode 1) and key repeat (mode 2). Loading reads the button's record into the
// page; applying writes the page back, or fails when there is nothing to store.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/key_codes.h"
#include "core/macro_record.h"

namespace core {

// The key-capture box: the captured key's name and its press word (0 = no key).
struct CapturedKey {
    std::u16string name;
    MacroEvent word = 0;
};
// The box after loading a stored press word: empty when the key has no name.
CapturedKey CaptureFromWord(const SystemKeyNames& keys, MacroEvent word);

struct ShortcutPage {
    bool none = false;
    std::array<bool, 4> modifiers{};  // Ctrl, Shift, Alt, Win check boxes
    CapturedKey key;
};
ShortcutPage LoadShortcutPage(const MacroRecord& record, const SystemKeyNames& keys);
// False (nothing stored) without key and without modifier.
bool ApplyShortcutPage(const ShortcutPage& page, MacroRecord& record);

struct RepeatPage {
    int button = 0;   // mode 1: 0 left, 1 right, 2 middle (the menu's Tag)
    CapturedKey key;  // mode 2
    int speed = 0;
    int repeat = 0;
};
RepeatPage LoadMouseRepeatPage(const MacroRecord& record);
RepeatPage LoadKeyRepeatPage(const MacroRecord& record, const SystemKeyNames& keys);
// speedText and repeatText are the boxes' texts (not a number counts as 0).
void ApplyMouseRepeatPage(int buttonTag, std::u16string_view speedText,
                          std::u16string_view repeatText, MacroRecord& record);
// False (nothing stored) without a captured key.
bool ApplyKeyRepeatPage(MacroEvent keyWord, std::u16string_view speedText,
                        std::u16string_view repeatText, MacroRecord& record);

// The number boxes' rule: a text outside min..max (empty and not a number count as below)
// is replaced by the nearest limit; nullopt when the text stands.
std::optional<int> ClampNumberBox(std::u16string_view text, int min, int max);

}  // namespace core
