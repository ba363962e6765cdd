#pragma once
// The session's keyboard layout as the key names read it without a display: the
// environment's (XKB_DEFAULT_LAYOUT). DISPLAY is put back at the end.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/action_catalogue.h"
#include "core/macro_record.h"
#include "core/setup_modes.h"

namespace testsupport {

class SessionLayout {
public:
    explicit SessionLayout(const char* layout) {
        if (const char* d = std::getenv("DISPLAY"))
            display_ = d;
        unsetenv("DISPLAY");
        Switch(layout);
    }
    ~SessionLayout() {
        unsetenv("XKB_DEFAULT_LAYOUT");
        if (display_)
            setenv("DISPLAY", display_->c_str(), 1);
    }
    void Switch(const char* layout) { setenv("XKB_DEFAULT_LAYOUT", layout, 1); }

private:
    std::optional<std::string> display_;
};

// The key right of the left Shift: Z on us, Y on de.
inline constexpr uint16_t kKeyZOrY = 0x1D;

// Makes `record` a shortcut of `word` alone, whose caption is the key's name in the
// session's layout. False when the shortcut is refused.
inline bool AssignSingleKeyShortcut(core::MacroRecord& record, uint16_t word) {
    record = core::MacroRecord{};
    record.assignment = core::ActionEntry(core::kActionHotKey);
    core::ShortcutPage shortcut;
    shortcut.none = true;
    shortcut.key.word = word;
    return core::ApplyShortcutPage(shortcut, record);
}

}  // namespace testsupport
