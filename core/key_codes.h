#pragma once
// Key codes from low-level keyboard hook events (virtual key, set-1 scan code, flags)
// and display names for stored key codes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/key_code.h"
#include "core/macro_event.h"

namespace core {

// The hook's flag byte shifted left by 8, masked with 0x1100.
enum KeyVariant : uint16_t {
    kKeyPlain = 0x0000,
    kKeyExtended = 0x0100,
    kKeyExtendedInjected = 0x1100,
};

constexpr uint32_t kHookFlagExtended = 0x01;
constexpr uint32_t kHookFlagInjected = 0x10;

struct ScanKeyCell {
    const char* name = "";  // 8-bit text, "" when the cell is empty
    KeyCode code = 0;
};
// Cells in the order plain, extended, extended-injected.
using ScanKeyRow = std::array<ScanKeyCell, 3>;
const std::array<ScanKeyRow, 128>& ScanKeyTable();
// The cell of (scan code 0..127, variant); an empty cell for any other variant.
ScanKeyCell ScanKeyCellAt(uint32_t scanCode, uint16_t variant);

struct KeyIndexEntry {
    std::string_view name;
    uint16_t scanCode = 0;
    uint16_t variant = kKeyPlain;
};
// KeyboardKeyIndex (256) and ConsumerKeyIndex (1024, usage without bit 15), built once.
const std::array<KeyIndexEntry, 256>& KeyboardKeyIndex();
const std::array<KeyIndexEntry, 1024>& ConsumerKeyIndex();

// What the keyboard layout knows. The platform implements it (xkbcommon on Linux);
// tests hand in a fake.
class SystemKeyNames {
public:
    virtual ~SystemKeyNames() = default;
    // The layout's name of the key with this scan code (bit 8 of the key-message
    // parameter set when `extended`), or "" when the layout has none. Left and right
    // keys get different names.
    virtual std::u16string LayoutKeyName(uint32_t scanCode, bool extended) const = 0;
    // The scan code a virtual-key code maps to, 0 when none.
    virtual uint32_t ScanCodeFromVirtualKey(uint32_t virtualKey) const = 0;
};

// A layout that knows no names: every key falls back to the built-in table.
class NoSystemKeyNames final : public SystemKeyNames {
public:
    std::u16string LayoutKeyName(uint32_t, bool) const override { return {}; }
    uint32_t ScanCodeFromVirtualKey(uint32_t) const override { return 0; }
};

struct HookKey {
    std::u16string name;
    KeyCode code = 0;
};
struct NamedKey {
    std::u16string name;
    uint16_t scanCode = 0;
    uint16_t variant = kKeyPlain;
};

std::u16string SystemKeyName(const SystemKeyNames& names, uint32_t scanCode, bool extended);
HookKey KeyFromHook(const SystemKeyNames& names, uint32_t virtualKey, uint32_t scanCode,
                    uint32_t hookFlags);
NamedKey KeyNameFromCode(const SystemKeyNames& names, KeyCode keyCode);

// Modifier bits for ShortcutText, in display order.
constexpr uint8_t kModCtrl = 0x01;
constexpr uint8_t kModShift = 0x02;
constexpr uint8_t kModAlt = 0x04;
constexpr uint8_t kModWin = 0x08;

// "Ctrl+Alt+Delete": the words of the modifiers that are on, then the key name.
std::u16string ShortcutText(uint8_t modifiers, std::u16string_view keyName);

// The fixed words of key combinations and mouse buttons (the same in every language).
std::u16string_view ModifierWord(int index);         // 0 Ctrl, 1 Shift, 2 Alt, 3 Win
std::u16string_view MouseButtonName(uint16_t mask);  // "Left" for 0x01 ... "" otherwise

}  // namespace core
