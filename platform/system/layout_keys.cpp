#include "platform/system/layout_keys.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

#include "platform/system/text_keysyms.h"

namespace plat {

namespace {

// evdev codes are XKB keycodes less 8.
constexpr xkb_keycode_t kEvdevOffset = 8;

struct Keymap {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    ~Keymap() {
        if (keymap != nullptr)
            xkb_keymap_unref(keymap);
        if (context != nullptr)
            xkb_context_unref(context);
    }
};

xkb_keysym_t SymAtLevel(xkb_keymap* keymap, xkb_keycode_t code, xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    return xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms) == 1 ? syms[0]
                                                                                : XKB_KEY_NoSymbol;
}

// The key that gives one of the symbols unmodified: the preferred one when it does, else
// the lowest. 0 when none does.
uint16_t ModifierKey(xkb_keymap* keymap, uint16_t preferred,
                     std::initializer_list<xkb_keysym_t> wanted) {
    auto gives = [&](xkb_keycode_t code) {
        const xkb_keysym_t sym = SymAtLevel(keymap, code, 0);
        for (xkb_keysym_t w : wanted)
            if (sym == w)
                return true;
        return false;
    };
    if (gives(preferred + kEvdevOffset))
        return preferred;
    for (xkb_keycode_t code = kEvdevOffset + 1; code <= kEvdevOffset + LayoutKeys::kMaxKey; ++code)
        if (xkb_keymap_key_get_name(keymap, code) != nullptr && gives(code))
            return static_cast<uint16_t>(code - kEvdevOffset);
    return 0;
}

// The modifiers a key sets while held.
xkb_mod_mask_t MaskOf(xkb_keymap* keymap, uint16_t key) {
    xkb_state* state = xkb_state_new(keymap);
    if (state == nullptr)
        return 0;
    xkb_state_update_key(state, key + kEvdevOffset, XKB_KEY_DOWN);
    const xkb_mod_mask_t mask = xkb_state_serialize_mods(state, XKB_STATE_MODS_EFFECTIVE);
    xkb_state_unref(state);
    return mask;
}

}  // namespace

std::unique_ptr<LayoutKeys> LayoutKeys::Compile(const XkbLayoutNames& names, QString* error) {
    Keymap k;
    // The names are given whole; the environment's defaults must not fill gaps in them.
    k.context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (k.context == nullptr) {
        *error = QStringLiteral("xkbcommon cannot start");
        return nullptr;
    }
    const QByteArray model = names.model.toUtf8(), layout = names.layout.toUtf8(),
                     variant = names.variant.toUtf8(), options = names.options.toUtf8();
    xkb_rule_names rmlvo{};
    rmlvo.rules = "evdev";
    rmlvo.model = model.constData();
    rmlvo.layout = layout.constData();
    rmlvo.variant = variant.constData();
    rmlvo.options = options.constData();
    k.keymap = xkb_keymap_new_from_names(k.context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (k.keymap == nullptr) {
        *error = QStringLiteral("xkbcommon cannot compile the keyboard layout %1")
                     .arg(LayoutDisplayName(names));
        return nullptr;
    }

    // The ways to select a level, fewest modifier keys first.
    struct Combo {
        std::vector<uint16_t> keys;
        xkb_mod_mask_t mask = 0;
    };
    const uint16_t shift = ModifierKey(k.keymap, KEY_LEFTSHIFT, {XKB_KEY_Shift_L, XKB_KEY_Shift_R});
    const uint16_t altGr = ModifierKey(k.keymap, KEY_RIGHTALT, {XKB_KEY_ISO_Level3_Shift});
    std::vector<Combo> combos{{{}, 0}};
    if (shift != 0)
        combos.push_back({{shift}, MaskOf(k.keymap, shift)});
    if (altGr != 0)
        combos.push_back({{altGr}, MaskOf(k.keymap, altGr)});
    if (shift != 0 && altGr != 0)
        combos.push_back({{shift, altGr}, combos[1].mask | combos[2].mask});

    auto out = std::unique_ptr<LayoutKeys>(new LayoutKeys);
    std::map<uint32_t, std::size_t> rankOf;  // by symbol: the combo of the stroke kept
    for (xkb_keycode_t code = kEvdevOffset + 1; code <= kEvdevOffset + kMaxKey; ++code) {
        if (xkb_keymap_key_get_name(k.keymap, code) == nullptr)
            continue;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(k.keymap, code, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t sym = SymAtLevel(k.keymap, code, level);
            if (sym == XKB_KEY_NoSymbol)
                continue;
            std::array<xkb_mod_mask_t, 16> masks{};
            std::size_t count = xkb_keymap_key_get_mods_for_level(k.keymap, code, 0, level,
                                                                  masks.data(), masks.size());
            // Level 0 is also what no entry of the key's type matches.
            if (level == 0 && count < masks.size())
                masks[count++] = 0;
            for (std::size_t rank = 0; rank < combos.size(); ++rank) {
                bool selects = false;
                for (std::size_t m = 0; m < count && !selects; ++m)
                    selects = masks[m] == combos[rank].mask;
                if (!selects)
                    continue;
                // Keys come lowest first: an earlier stroke of the same rank stays.
                auto it = rankOf.find(sym);
                if (it == rankOf.end() || rank < it->second) {
                    rankOf[sym] = rank;
                    out->byKeysym_[sym] =
                        KeyStroke{static_cast<uint16_t>(code - kEvdevOffset), combos[rank].keys};
                }
                break;
            }
        }
    }
    return out;
}

std::optional<KeyStroke> LayoutKeys::StrokeFor(char32_t cp) const {
    std::vector<uint32_t> syms;
    if (const auto control = ControlKeysym(cp)) {
        syms.push_back(*control);
    } else {
        if (const xkb_keysym_t sym = xkb_utf32_to_keysym(cp); sym != XKB_KEY_NoSymbol)
            syms.push_back(sym);
        // A layout may name the character by its Unicode keysym instead.
        syms.push_back(0x01000000u | cp);
    }
    for (uint32_t sym : syms)
        if (auto it = byKeysym_.find(sym); it != byKeysym_.end())
            return it->second;
    return std::nullopt;
}

}  // namespace plat
