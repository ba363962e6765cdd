#pragma once
// The keys of a keyboard layout that type each character: the reverse of the compiled
// XKB keymap, from each symbol to an evdev key and the modifier keys that select its
// level (Shift, AltGr). A virtual keyboard sends these, and the compositor turns them
// back into the characters through the same layout.
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/system/keyboard_layout.h"

namespace plat {

struct KeyStroke {
    uint16_t key = 0;                 // evdev code
    std::vector<uint16_t> modifiers;  // evdev codes held around it, in the order pressed
    bool operator==(const KeyStroke&) const = default;
};

class LayoutKeys {
public:
    // nullptr when xkbcommon cannot compile the names; error says why.
    static std::unique_ptr<LayoutKeys> Compile(const XkbLayoutNames& names, QString* error);

    // The stroke with the fewest modifiers (Shift before AltGr), then the lowest key;
    // nullopt when the layout has no key for the character.
    std::optional<KeyStroke> StrokeFor(char32_t cp) const;

    // The highest evdev code a stroke may use.
    static constexpr uint16_t kMaxKey = 255;

private:
    std::map<uint32_t, KeyStroke> byKeysym_;
};

}  // namespace plat
