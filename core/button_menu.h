#pragma once
// The button-assignment menu (TntPopupMenuButtonConfig) as data, and the matching of
// assignments read back from the mouse to its entries.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/button_assignment.h"

namespace core {

// Which device answer, if any, shows or hides an item at every popup.
enum class MenuDeviceRule : uint8_t { kNone, kMouse, kDpi, kReportRate, kShift };

struct ButtonMenuItem {
    std::string_view name;  // component name, e.g. "MouseBtnLeft"
    int captionRow = 0;
    int actionIndex = -1;  // catalogue entry carried in Tag; -1 for items with sub-items
    bool visible = true;   // initial visibility
    MenuDeviceRule deviceRule = MenuDeviceRule::kNone;
    std::span<const ButtonMenuItem> children;
};

std::span<const ButtonMenuItem> ButtonConfigMenuTree();
// The item of that name anywhere in the tree, or nullptr.
const ButtonMenuItem* FindButtonMenuItem(std::string_view name);

struct DeviceMenuAnswers {
    bool mouse = true;
    bool dpi = true;
    bool reportRate = true;
    bool shift = false;
};
// Visibility of a device-ruled item for these answers; other items keep their initial one.
bool ButtonMenuItemVisible(const ButtonMenuItem& item, const DeviceMenuAnswers& device);

// Gives an assignment read back from the mouse (actionId 0, events present) the actionId
// of its menu entry, or turns it into "Button off". Returns whether it changed.
bool MatchAssignmentMenuItem(ButtonAssignment& record);

}  // namespace core
