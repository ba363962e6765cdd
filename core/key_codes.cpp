/*
 * Translates between keyboard hook events, stored key codes and display names. One table of scan
 * codes drives both directions: it is expanded at compile time into a table indexed by scan code
 * for KeyFromHook, and inverted on first use into two indexes by key code for KeyNameFromCode.
 * Both functions ask the keyboard layout for a name first, except for multimedia keys, and fall
 * back to the table's own text. An empty result with code or scan code 0 means the key is unknown.
 * The remaining functions put together shortcut text and supply fixed words for modifiers and
 * mouse buttons.
 */
#include "core/key_codes.h"

#include <algorithm>

namespace core {
namespace {

// One physical scan code with up to three meanings. Scan code 0x30 is B when plain and Volume+
// when extended and injected.
struct ScanRow {
    uint8_t scanCode;
    ScanKeyCell plain;
    ScanKeyCell extended;
    ScanKeyCell injected;  // extended and injected: multimedia keys
};

// Code 0 marks an empty cell; the lookups test the code, not the name.
constexpr ScanKeyCell kNone{};

// Scan codes must be unique and lie in 1..127. A repeated row would silently replace the earlier
// one, one above 127 would break the compile-time build of the table, and scan code 0 is what the
// indexes use for "no entry". Key codes should be unique too, since BuildIndexes keeps only the
// last cell it meets for a code.
constexpr ScanRow kScanRows[] = {
    {0x01, {"Esc", 0x29}, kNone, kNone},
    {0x02, {"1", 0x1E}, kNone, kNone},
    {0x03, {"2", 0x1F}, kNone, kNone},
    {0x04, {"3", 0x20}, kNone, kNone},
    {0x05, {"4", 0x21}, kNone, kNone},
    {0x06, {"5", 0x22}, kNone, kNone},
    {0x07, {"6", 0x23}, kNone, kNone},
    {0x08, {"7", 0x24}, kNone, kNone},
    {0x09, {"8", 0x25}, kNone, kNone},
    {0x0A, {"9", 0x26}, kNone, kNone},
    {0x0B, {"0", 0x27}, kNone, kNone},
    {0x0C, {"-_", 0x2D}, kNone, kNone},
    {0x0D, {"=+", 0x2E}, kNone, kNone},
    {0x0E, {"Backspace", 0x2A}, kNone, kNone},
    {0x0F, {"TAB", 0x2B}, kNone, kNone},
    {0x10, {"Q", 0x14}, kNone, {"Prev Track", 0x80B6}},
    {0x11, {"W", 0x1A}, kNone, kNone},
    {0x12, {"E", 0x08}, kNone, kNone},
    {0x13, {"R", 0x15}, kNone, kNone},
    {0x14, {"T", 0x17}, kNone, kNone},
    {0x15, {"Y", 0x1C}, kNone, kNone},
    {0x16, {"U", 0x18}, kNone, kNone},
    {0x17, {"I", 0x0C}, kNone, kNone},
    {0x18, {"O", 0x12}, kNone, kNone},
    {0x19, {"P", 0x13}, kNone, {"Next Track", 0x80B5}},
    {0x1A, {"[{", 0x2F}, kNone, kNone},
    {0x1B, {"]}", 0x30}, kNone, kNone},
    {0x1C, {"Enter", 0x28}, {"NPAD Enter", 0x58}, kNone},
    {0x1D, {"L-CTRL", 0xE0}, {"R-CTRL", 0xE4}, kNone},
    {0x1E, {"A", 0x04}, kNone, kNone},
    {0x1F, {"S", 0x16}, kNone, kNone},
    {0x20, {"D", 0x07}, kNone, {"Mute", 0x80E2}},
    {0x21, {"F", 0x09}, kNone, {"Calculator", 0x8192}},
    {0x22, {"G", 0x0A}, kNone, {"Play/Pause", 0x80CD}},
    {0x23, {"H", 0x0B}, kNone, kNone},
    {0x24, {"J", 0x0D}, kNone, {"Stop", 0x80B7}},
    {0x25, {"K", 0x0E}, kNone, kNone},
    {0x26, {"L", 0x0F}, kNone, kNone},
    {0x27, {";:", 0x33}, kNone, kNone},
    {0x28, {"'\"", 0x34}, kNone, kNone},
    {0x29, {"`~", 0x35}, kNone, kNone},
    {0x2A, {"L-SHIFT", 0xE1}, kNone, kNone},
    {0x2B, {"\\|", 0x31}, kNone, kNone},
    {0x2C, {"Z", 0x1D}, kNone, kNone},
    {0x2D, {"X", 0x1B}, kNone, kNone},
    {0x2E, {"C", 0x06}, kNone, {"Volume-", 0x80EA}},
    {0x2F, {"V", 0x19}, kNone, kNone},
    {0x30, {"B", 0x05}, kNone, {"Volume+", 0x80E9}},
    {0x31, {"N", 0x11}, kNone, kNone},
    {0x32, {"M", 0x10}, kNone, {"WWW Home", 0x8223}},
    {0x33, {",<", 0x36}, kNone, kNone},
    {0x34, {".>", 0x37}, kNone, kNone},
    {0x35, {"/?", 0x38}, {"NPAD /", 0x54}, kNone},
    // The hook reports the right Shift with its extended flag.
    {0x36, kNone, {"R-SHIFT", 0xE5}, kNone},
    {0x37, {"NPAD *", 0x55}, {"PrintScreen", 0x46}, kNone},
    {0x38, {"L-ALT", 0xE2}, {"R-ALT", 0xE6}, kNone},
    {0x39, {"Spacebar", 0x2C}, kNone, kNone},
    {0x3A, {"CapsLock", 0x39}, kNone, kNone},
    {0x3B, {"F1", 0x3A}, kNone, kNone},
    {0x3C, {"F2", 0x3B}, kNone, kNone},
    {0x3D, {"F3", 0x3C}, kNone, kNone},
    {0x3E, {"F4", 0x3D}, kNone, kNone},
    {0x3F, {"F5", 0x3E}, kNone, kNone},
    {0x40, {"F6", 0x3F}, kNone, kNone},
    {0x41, {"F7", 0x40}, kNone, kNone},
    {0x42, {"F8", 0x41}, kNone, kNone},
    {0x43, {"F9", 0x42}, kNone, kNone},
    {0x44, {"F10", 0x43}, kNone, kNone},
    {0x45, {"Pause", 0x48}, {"NumLock", 0x53}, kNone},
    {0x46, {"ScrollLock", 0x47}, kNone, kNone},
    {0x47, {"NPAD 7", 0x5F}, {"Home", 0x4A}, kNone},
    {0x48, {"NPAD 8", 0x60}, {"Up", 0x52}, kNone},
    {0x49, {"NPAD 9", 0x61}, {"PageUp", 0x4B}, kNone},
    {0x4A, {"NPAD -", 0x56}, kNone, kNone},
    {0x4B, {"NPAD 4", 0x5C}, {"Left", 0x50}, kNone},
    {0x4C, {"NPAD 5", 0x5D}, kNone, kNone},
    {0x4D, {"NPAD 6", 0x5E}, {"Right", 0x4F}, kNone},
    {0x4E, {"NPAD +", 0x57}, kNone, kNone},
    {0x4F, {"NPAD 1", 0x59}, {"End", 0x4D}, kNone},
    {0x50, {"NPAD 2", 0x5A}, {"Down", 0x51}, kNone},
    {0x51, {"NPAD 3", 0x5B}, {"PageDown", 0x4E}, kNone},
    {0x52, {"NPAD 0", 0x62}, {"Insert", 0x49}, kNone},
    {0x53, {"NPAD .", 0x63}, {"Delete", 0x4C}, kNone},
    {0x56, {"\\|", 0x64}, kNone, kNone},
    {0x57, {"F11", 0x44}, kNone, kNone},
    {0x58, {"F12", 0x45}, kNone, kNone},
    {0x5B, kNone, {"L-WIN", 0xE3}, kNone},
    {0x5C, kNone, {"R-WIN", 0xE7}, kNone},
    {0x5D, kNone, {"Menu", 0x65}, kNone},
    {0x64, {"F13", 0x68}, kNone, kNone},
    {0x65, {"F14", 0x69}, kNone, {"WWW Search", 0x8221}},
    {0x66, {"F15", 0x6A}, kNone, {"WWW Favorites", 0x822A}},
    {0x67, {"F16", 0x6B}, kNone, {"WWW Refresh", 0x8227}},
    {0x68, {"F17", 0x6C}, kNone, {"WWW Stop", 0x8226}},
    {0x69, {"F18", 0x6D}, kNone, {"WWW Forward", 0x8225}},
    {0x6A, {"F19", 0x6E}, kNone, {"WWW Back", 0x8224}},
    {0x6B, {"F20", 0x6F}, kNone, {"MyComputer", 0x8194}},
    {0x6C, {"F21", 0x70}, kNone, {"E-Mail", 0x818A}},
    {0x6D, {"F22", 0x71}, kNone, {"MediaSelect", 0x8183}},
    {0x6E, {"F23", 0x72}, kNone, kNone},
    {0x70, {"KANA", 0x88}, kNone, kNone},
    {0x71, {"HANJA/KANJI", 0x91}, kNone, kNone},
    {0x72, {"KANA/HANGUL", 0x90}, kNone, kNone},
    {0x73, {"\\", 0x87}, kNone, kNone},
    {0x76, {"F24", 0x73}, kNone, kNone},
    {0x79, {"Convert", 0x8A}, kNone, kNone},
    {0x7B, {"NonConvert", 0x8B}, kNone, kNone},
    {0x7D, {"Yen", 0x89}, kNone, kNone},
};

// Scan codes without a row keep three empty cells, so a lookup needs no separate test for gaps
// such as 0x54.
constexpr std::array<ScanKeyRow, 128> BuildScanTable() {
    std::array<ScanKeyRow, 128> table{};
    for (const ScanRow& s : kScanRows)
        table[s.scanCode] = {s.plain, s.extended, s.injected};
    return table;
}

constexpr std::array<ScanKeyRow, 128> kScanTable = BuildScanTable();

// The returned positions must match the cell order in ScanKeyRow and the order of kVariants.
// Injected without extended (0x1000) is not a known variant and gives -1.
int CellIndex(uint16_t variant) {
    switch (variant) {
        case kKeyPlain:
            return 0;
        case kKeyExtended:
            return 1;
        case kKeyExtendedInjected:
            return 2;
        default:
            return -1;
    }
}

constexpr uint16_t kVariants[3] = {kKeyPlain, kKeyExtended, kKeyExtendedInjected};

// Reverse lookup by usage. The consumer array is indexed without bit 15, so code 0x80E9 is found
// at 0x0E9. An entry whose scanCode is 0 is unused.
struct KeyIndexes {
    std::array<KeyIndexEntry, 256> keyboard{};
    std::array<KeyIndexEntry, 1024> consumer{};
};

// Visits the 128 * 3 cells and files each non-empty one under its key code. The Volume+ cell at
// scan code 0x30 with code 0x80E9 becomes consumer[0x0E9] = {"Volume+", 0x30,
// kKeyExtendedInjected}. The special keys are patched after the loop because they depend on
// entries it has filled.
KeyIndexes BuildIndexes() {
    KeyIndexes ix;
    for (uint16_t scan = 0; scan < 128; ++scan) {
        for (int v = 0; v < 3; ++v) {
            const ScanKeyCell& cell = kScanTable[scan][v];
            if (cell.code == 0)
                continue;
            KeyIndexEntry entry{cell.name, scan, kVariants[v]};
            if (IsConsumerKey(cell.code)) {
                uint16_t u = cell.code & 0x7FFF;
                // A usage too large for the array is dropped instead of written out of bounds.
                if (u < 1024)
                    ix.consumer[u] = entry;
            } else if (cell.code < 256) {
                ix.keyboard[cell.code] = entry;
            }
        }
    }
    // The non-US "#" key has no cell of its own: it shows the "\|" key's name.
    if (ix.keyboard[0x32].scanCode == 0)
        ix.keyboard[0x32] = ix.keyboard[0x31];
    // Windows reports the Korean Hanja and Hangul keys as extended 0xF1 and 0xF2.
    if (ix.keyboard[0x91].scanCode == 0x71) {
        // The table keeps this key at 0x71, which is 0xF1 with bit 7 cleared; KeyFromHook does
        // that masking on the way in. With the changed scan code and variant, KeyNameFromCode asks
        // the layout the same question as KeyFromHook, so both show the same name.
        ix.keyboard[0x91].scanCode = 0xF1;
        ix.keyboard[0x91].variant = kKeyExtended;
    }
    if (ix.keyboard[0x90].scanCode == 0x72) {
        ix.keyboard[0x90].scanCode = 0xF2;
        ix.keyboard[0x90].variant = kKeyExtended;
    }
    return ix;
}

const KeyIndexes& Indexes() {
    // A function-local static is built on the first call and its initialization is thread-safe, so
    // the references handed out stay valid until the program ends.
    static const KeyIndexes ix = BuildIndexes();
    return ix;
}

// Turns each char into one UTF-16 unit without decoding UTF-8, so names in the scan table have to
// stay ASCII.
std::u16string Widen(std::string_view s) {
    return std::u16string(s.begin(), s.end());
}

// Word i belongs to modifier bit i (kModCtrl is bit 0, kModWin bit 3); ShortcutText and
// ModifierWord both rely on this order.
constexpr std::u16string_view kModifierWords[4] = {u"Ctrl", u"Shift", u"Alt", u"Win"};

}  // namespace

const std::array<ScanKeyRow, 128>& ScanKeyTable() {
    return kScanTable;
}

// Any 32-bit scan code is accepted; out-of-range codes and unknown variants give a cell with code
// 0 and an empty name.
ScanKeyCell ScanKeyCellAt(uint32_t scanCode, uint16_t variant) {
    int cell = CellIndex(variant);
    if (scanCode >= 128 || cell < 0)
        return {};
    return kScanTable[scanCode][cell];
}

const std::array<KeyIndexEntry, 256>& KeyboardKeyIndex() {
    return Indexes().keyboard;
}
const std::array<KeyIndexEntry, 1024>& ConsumerKeyIndex() {
    return Indexes().consumer;
}

std::u16string SystemKeyName(const SystemKeyNames& names, uint32_t scanCode, bool extended) {
    if (scanCode > 255)
        return {};
    std::u16string name = names.LayoutKeyName(scanCode, extended);
    // The right Shift arrives as extended 0x36, but a layout may know it only under the plain scan
    // code, so an empty answer is asked for again without the flag.
    if (scanCode == 0x36 && extended && name.empty())
        name = names.LayoutKeyName(scanCode, false);
    // Keeps the 0x73 key apart from the Yen key on Japanese layouts.
    if (scanCode == 0x73 && !extended && (name == u"\\" || name == u"\uFFE5"))
        name.assign(1, u'\uFF3C');
    return name;
}

HookKey KeyFromHook(const SystemKeyNames& names, uint32_t virtualKey, uint32_t scanCode,
                    uint32_t hookFlags) {
    // Moves the extended and injected bits into KeyVariant form and drops the others: flags 0x81
    // give 0x8100 & 0x1100 = 0x0100, which is kKeyExtended.
    const uint16_t variant = static_cast<uint16_t>((hookFlags << 8) & 0x1100);
    const bool extendedFlag = (hookFlags & kHookFlagExtended) != 0;
    const bool injectedFlag = (hookFlags & kHookFlagInjected) != 0;
    // An injected multimedia key can arrive without a scan code, so it is derived from the virtual
    // key. If that gives 0 as well, no range below matches and the result is empty.
    if (scanCode == 0 && variant == kKeyExtendedInjected)
        scanCode = names.ScanCodeFromVirtualKey(virtualKey);

    HookKey key;
    ScanKeyCell cell;
    if (scanCode >= 1 && scanCode <= 127) {
        cell = ScanKeyCellAt(scanCode, variant);
        // For the extended-injected variant the layout would name the ordinary key on that scan
        // code, so the name is left empty and the table's text is used.
        if (variant == kKeyPlain || variant == kKeyExtended)
            key.name = SystemKeyName(names, scanCode, variant == kKeyExtended);
    } else if ((scanCode == 0xF1 || scanCode == 0xF2) && extendedFlag) {
        // 0xF1 & 0x7F = 0x71 and 0xF2 & 0x7F = 0x72, where the cells sit in the plain column,
        // hence the cleared extended bit. If the event is also injected, the variant left over is
        // 0x1000, which has no cell, and the key is reported as unknown.
        cell = ScanKeyCellAt(scanCode & 0x7F, static_cast<uint16_t>(variant & ~kKeyExtended));
        if (!injectedFlag)
            key.name = SystemKeyName(names, scanCode, true);
    } else {
        return {};
    }
    key.code = cell.code;
    // Discards a name the layout may have given: a key without a code cannot be stored, so name
    // and code are returned together or not at all.
    if (key.code == 0)
        return {};
    if (key.name.empty())
        key.name = Widen(cell.name);
    return key;
}

// The reverse of KeyFromHook. Code 0x91 gives scan code 0xF1, extended, and the layout's name or
// else "HANJA/KANJI". Code 0, codes 0x0100..0x7FFF and consumer usages outside 1..1023 give an
// empty NamedKey.
NamedKey KeyNameFromCode(const SystemKeyNames& names, KeyCode keyCode) {
    const KeyIndexEntry* entry = nullptr;
    bool askSystem = false;
    if (IsConsumerKey(keyCode)) {
        uint16_t u = keyCode & 0x7FFF;
        if (u >= 1 && u <= 1023)
            entry = &ConsumerKeyIndex()[u];
    } else if (keyCode >= 1 && keyCode <= 255) {
        entry = &KeyboardKeyIndex()[keyCode];
        // Keys with the extended-injected variant skip the layout, as in KeyFromHook.
        askSystem = entry->variant == kKeyPlain || entry->variant == kKeyExtended;
    }
    if (entry == nullptr || entry->scanCode == 0)
        return {};
    NamedKey key{{}, entry->scanCode, entry->variant};
    if (askSystem)
        key.name = SystemKeyName(names, entry->scanCode, entry->variant == kKeyExtended);
    if (key.name.empty())
        key.name = Widen(entry->name);
    return key;
}

// Modifier bits above bit 3 are ignored. With no modifiers and an empty key name the result is an
// empty string, and with modifiers alone there is no trailing plus sign.
std::u16string ShortcutText(uint8_t modifiers, std::u16string_view keyName) {
    std::u16string_view parts[5];
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        if (modifiers & (1u << i))
            parts[n++] = kModifierWords[i];
    }
    if (!keyName.empty())
        parts[n++] = keyName;
    // Counts one separator between neighbours. The test for zero keeps the unsigned n - 1 from
    // wrapping round when there are no parts.
    std::size_t length = n > 0 ? n - 1 : 0;
    for (std::size_t i = 0; i < n; ++i)
        length += parts[i].size();
    // Filling the string with plus signs puts the separators in place beforehand; the loop copies
    // words around them. For Ctrl, Alt and Delete the length is 2 + 4 + 3 + 6 = 15 and the words
    // start at 0, 5 and 9.
    std::u16string text(length, u'+');
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::copy(parts[i].begin(), parts[i].end(),
                  text.begin() + static_cast<std::ptrdiff_t>(pos));
        pos += parts[i].size() + 1;
    }
    return text;
}

std::u16string_view ModifierWord(int index) {
    return index >= 0 && index < 4 ? kModifierWords[index] : std::u16string_view{};
}

// The mask is compared as a whole, not bit by bit, so a value other than one of these five
// constants gives an empty view.
std::u16string_view MouseButtonName(uint16_t mask) {
    switch (mask) {
        case kMouseLeft:
            return u"Left";
        case kMouseRight:
            return u"Right";
        case kMouseMiddle:
            return u"Middle";
        case kMouseBackward:
            return u"Backward";
        case kMouseForward:
            return u"Forward";
        default:
            return {};
    }
}

}  // namespace core
