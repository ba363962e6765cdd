/*
 * Names keys by the character they type in the session's keyboard layout. MakeSessionKeyNames
 * picks the source of the layout: the X server, then the environment, then the default names, and
 * last an object without names. LayoutKeyName turns a scan code into an X keycode, takes its
 * unshifted symbol in the active layout and returns the upper-case character, or an empty string
 * for a key that prints nothing. Media keys do not depend on the layout and go through a fixed
 * table.
 */
#include "platform/system/xkb_key_names.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace plat {
namespace {

// X keycodes are evdev codes plus 8: scan code 0x1E is evdev 30 and keycode 38.
constexpr uint32_t kEvdevOffset = 8;

// Set-1 scan codes equal evdev codes in the main block; above it only the two printing
// Japanese keys are mapped. Keypad keys stay unnamed: their characters ("*", "7") would
// hide which key it is, and the built-in "NPAD" names say it.
uint32_t EvdevCode(uint32_t scanCode) {
    // Tested before the main block, whose range up to 0x58 includes these codes. 0 means the key
    // gets no name.
    if (scanCode == 0x37 || (scanCode >= 0x47 && scanCode <= 0x53))
        return 0;
    if (scanCode >= 1 && scanCode <= 0x58)
        return scanCode;
    if (scanCode == 0x73)
        return 89;  // KEY_RO
    if (scanCode == 0x7D)
        return 124;  // KEY_YEN
    return 0;
}

// Dead keys type nothing on their own; they are named by the accent they put on.
char32_t DeadKeyAccent(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_dead_grave:
            return U'`';
        case XKB_KEY_dead_acute:
            return U'\u00B4';
        case XKB_KEY_dead_circumflex:
            return U'^';
        case XKB_KEY_dead_tilde:
            return U'~';
        case XKB_KEY_dead_diaeresis:
            return U'\u00A8';
        case XKB_KEY_dead_cedilla:
            return U'\u00B8';
        default:
            return 0;
    }
}

// Also turns down 0, the value for a symbol without a character, as well as the space and the
// no-break space, which would look like an empty name.
bool IsPrinting(char32_t c) {
    return c > 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0xA0) && c <= 0x10FFFF &&
           !(c >= 0xD800 && c <= 0xDFFF);
}

// Expects a value that passed IsPrinting. U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
// give D83D and lower ten bits 0x200 give DE00.
std::u16string ToUtf16(char32_t c) {
    if (c < 0x10000)
        return std::u16string(1, static_cast<char16_t>(c));
    c -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// Multimedia keys arrive by virtual key without a scan code; these are the scan codes of
// their extended-injected forms, the same on every layout.
struct VirtualKeyScan {
    uint8_t virtualKey;
    uint8_t scanCode;
};
constexpr VirtualKeyScan kMediaKeys[] = {
    {0xA6, 0x6A}, {0xA7, 0x69}, {0xA8, 0x67}, {0xA9, 0x68}, {0xAA, 0x65}, {0xAB, 0x66},
    {0xAC, 0x32}, {0xAD, 0x20}, {0xAE, 0x2E}, {0xAF, 0x30}, {0xB0, 0x19}, {0xB1, 0x10},
    {0xB2, 0x24}, {0xB3, 0x22}, {0xB4, 0x6C}, {0xB5, 0x6D}, {0xB6, 0x6B}, {0xB7, 0x21},
};

std::unique_ptr<core::SystemKeyNames> FromX11Display() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return nullptr;
    // xcb_connect returns an object even on failure, so the error is checked below and
    // xcb_disconnect runs in either case.
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    std::unique_ptr<core::SystemKeyNames> result;
    if (xcb_connection_has_error(conn) == 0 &&
        xkb_x11_setup_xkb_extension(
            conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 1) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(conn);
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_keymap* keymap = device < 0 || context == nullptr
                                 ? nullptr
                                 : xkb_x11_keymap_new_from_device(context, conn, device,
                                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
        xkb_state* state =
            keymap == nullptr ? nullptr : xkb_x11_state_new_from_device(keymap, conn, device);
        if (state != nullptr) {
            result = std::make_unique<XkbKeyNames>(context, keymap, state);
        } else {
            // Both may be null, which the unref functions accept.
            xkb_keymap_unref(keymap);
            xkb_context_unref(context);
        }
    }
    // Keymap and state are copies held on this side, so they outlive the connection.
    xcb_disconnect(conn);
    return result;
}

}  // namespace

std::unique_ptr<XkbKeyNames> XkbKeyNames::FromNames(const XkbLayoutNames& names) {
    // The flag keeps the library from filling in names from the environment; MakeSessionKeyNames
    // reads the variables itself.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (context == nullptr)
        return nullptr;
    const xkb_rule_names rmlvo{names.rules.c_str(), names.model.c_str(), names.layout.c_str(),
                               names.variant.c_str(), ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap == nullptr ? nullptr : xkb_state_new(keymap);
    if (state == nullptr) {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        return nullptr;
    }
    return std::make_unique<XkbKeyNames>(context, keymap, state);
}

// Takes over the caller's references; the destructor drops them.
XkbKeyNames::XkbKeyNames(xkb_context* context, xkb_keymap* keymap, xkb_state* state)
    : context_(context), keymap_(keymap), state_(state) {}

XkbKeyNames::~XkbKeyNames() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

std::u16string XkbKeyNames::LayoutKeyName(uint32_t scanCode, bool extended) const {
    // Extended keys are navigation, keypad and right-hand modifier keys: none prints.
    const uint32_t evdev = extended ? 0 : EvdevCode(scanCode);
    if (evdev == 0)
        return {};
    // With a German layout, scan code 0x27 becomes keycode 47 and the symbol "ö", which ends as
    // "Ö".
    const xkb_keycode_t keycode = evdev + kEvdevOffset;
    // A key may have fewer layouts than the keyboard; this gives the one in effect for this key.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
    if (layout == XKB_LAYOUT_INVALID)
        return {};
    const xkb_keysym_t* syms = nullptr;
    // Level 0 is the key without modifiers. A level with no symbol or with several gives no single
    // name.
    if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &syms) != 1)
        return {};
    char32_t c = DeadKeyAccent(syms[0]);
    // The upper case of some letters ("ß") has no character here: they keep their own.
    if (c == 0)
        c = xkb_keysym_to_utf32(xkb_keysym_to_upper(syms[0]));
    if (c == 0)
        c = xkb_keysym_to_utf32(syms[0]);
    if (!IsPrinting(c))
        return {};
    return ToUtf16(c);
}

uint32_t XkbKeyNames::ScanCodeFromVirtualKey(uint32_t virtualKey) const {
    for (const VirtualKeyScan& k : kMediaKeys) {
        if (k.virtualKey == virtualKey)
            return k.scanCode;
    }
    return 0;
}

std::unique_ptr<core::SystemKeyNames> MakeSessionKeyNames() {
    if (auto names = FromX11Display())
        return names;
    XkbLayoutNames env;
    // The variant belongs to a layout and is ignored without one.
    if (const char* layout = std::getenv("XKB_DEFAULT_LAYOUT"); layout != nullptr && *layout) {
        env.layout = layout;
        if (const char* variant = std::getenv("XKB_DEFAULT_VARIANT"))
            env.variant = variant;
        if (auto names = XkbKeyNames::FromNames(env))
            return names;
    }
    if (auto names = XkbKeyNames::FromNames(XkbLayoutNames{}))
        return names;
    // The caller gets an object in every case, never null.
    return std::make_unique<core::NoSystemKeyNames>();
}

}  // namespace plat
