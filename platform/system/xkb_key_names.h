#pragma once
// Key names from an xkbcommon keymap: a printing key is named by the character it types
// without modifiers, in upper case; every other key gets no name, so the built-in names
// apply.
#include <memory>
#include <string>

#include "core/key_codes.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace plat {

struct XkbLayoutNames {
    std::string layout = "us";
    std::string variant;
    std::string model = "pc105";
    std::string rules = "evdev";
};

class XkbKeyNames final : public core::SystemKeyNames {
public:
    // Null when the layout does not compile (unknown layout or variant, no xkb data).
    static std::unique_ptr<XkbKeyNames> FromNames(const XkbLayoutNames& names);
    // Takes over one reference of each.
    XkbKeyNames(xkb_context* context, xkb_keymap* keymap, xkb_state* state);
    ~XkbKeyNames() override;
    XkbKeyNames(const XkbKeyNames&) = delete;
    XkbKeyNames& operator=(const XkbKeyNames&) = delete;

    std::u16string LayoutKeyName(uint32_t scanCode, bool extended) const override;
    uint32_t ScanCodeFromVirtualKey(uint32_t virtualKey) const override;

private:
    xkb_context* context_;
    xkb_keymap* keymap_;
    xkb_state* state_;
};

// The session's layout: the X server's current keymap and group when an X display is
// reachable, else the layout in XKB_DEFAULT_LAYOUT/XKB_DEFAULT_VARIANT, else "us". A
// snapshot: later layout switches are not followed. Never null (NoSystemKeyNames when no
// keymap compiles).
std::unique_ptr<core::SystemKeyNames> MakeSessionKeyNames();

}  // namespace plat
