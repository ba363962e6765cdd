/*
 * Holds the button-assignment menu as constant nested tables and searches them in two ways. FindIn
 * looks up an item by its component name, while FindMatch compares an assignment with the
 * catalogue entries the items point to. MatchAssignmentMenuItem uses the second search to give an
 * id to an assignment that came without one. Both searches ignore visibility, which
 * ButtonMenuItemVisible works out separately from the device's answers.
 */
#include "core/button_menu.h"

#include <algorithm>

#include "core/action_catalogue.h"

namespace core {
namespace {

using R = MenuDeviceRule;

// The two numbers in a row are independent: the first is the language row of the caption, the
// second the position in the action catalogue. MacroSelect shares its catalogue entry with
// MacroManagement below.
constexpr ButtonMenuItem kMacroItems[] = {
    {"MacroSelect", 55, kActionMacro, true, R::kNone, {}},
};
constexpr ButtonMenuItem kMultiMediaItems[] = {
    {"MediaCenter", 22, 15, true, R::kNone, {}}, {"PreviousTrack", 23, 16, true, R::kNone, {}},
    {"NextTrack", 24, 17, true, R::kNone, {}},   {"PlayPause", 25, 18, true, R::kNone, {}},
    {"Stop", 26, 19, true, R::kNone, {}},        {"Mute", 27, 20, true, R::kNone, {}},
    {"VolInc", 28, 21, true, R::kNone, {}},      {"VolDec", 29, 22, true, R::kNone, {}},
};
constexpr ButtonMenuItem kProfileItems[] = {
    {"ProfileCycle", 73, 62, true, R::kNone, {}},
    {"ProfileUp", 74, 63, true, R::kNone, {}},
    {"ProfileDown", 75, 64, true, R::kNone, {}},
};
constexpr ButtonMenuItem kDpiItems[] = {
    {"DpiCycle", 30, 49, true, R::kNone, {}},
    {"DpiInc", 31, 50, true, R::kNone, {}},
    {"DpiDec", 32, 51, true, R::kNone, {}},
};
constexpr ButtonMenuItem kReportRateItems[] = {
    {"ReportRateCycle", 33, 52, true, R::kNone, {}},
    {"ReportRateInc", 34, 53, true, R::kNone, {}},
    {"ReportRateDec", 35, 54, true, R::kNone, {}},
};
// Rows stand in menu order, not in catalogue order: MyComputer, entry 34, comes between entries 45
// and 47. Hidden rows such as Execute can still be matched to an assignment.
constexpr ButtonMenuItem kWindowItems[] = {
    {"Calculator", 63, 41, true, R::kNone, {}},   {"Email", 64, 42, true, R::kNone, {}},
    {"Favorites", 65, 43, true, R::kNone, {}},    {"WebForward", 66, 44, true, R::kNone, {}},
    {"WebBackward", 67, 45, true, R::kNone, {}},  {"WebStop", 68, 46, true, R::kNone, {}},
    {"MyComputer", 46, 34, true, R::kNone, {}},   {"WebRefresh", 69, 47, true, R::kNone, {}},
    {"ACHome", 47, 35, true, R::kNone, {}},       {"WebSearch", 70, 48, true, R::kNone, {}},
    {"Desktop", 52, 39, true, R::kNone, {}},      {"Execute", 53, 40, false, R::kNone, {}},
    {"CloseWindow", 48, 36, false, R::kNone, {}}, {"Max", 50, 37, false, R::kNone, {}},
    {"Min", 51, 38, false, R::kNone, {}},
};
constexpr ButtonMenuItem kEditorItems[] = {
    {"Cut", 37, 24, true, R::kNone, {}},     {"Copy", 36, 23, true, R::kNone, {}},
    {"Paste", 40, 27, true, R::kNone, {}},   {"Cancel", 45, 32, true, R::kNone, {}},
    {"Repeat", 42, 29, false, R::kNone, {}}, {"SelectAll", 44, 31, true, R::kNone, {}},
    {"Search", 49, 33, true, R::kNone, {}},  {"New", 38, 25, true, R::kNone, {}},
    {"Save", 43, 30, true, R::kNone, {}},    {"Open", 39, 26, true, R::kNone, {}},
    {"Print", 41, 28, false, R::kNone, {}},
};

// The sub-menu arrays must be defined above this one, as the rows refer to them. A row with
// sub-items has -1 as its action index, which keeps FindMatch from looking it up in the catalogue.
// Row order matters too: the first match found is the one used.
constexpr ButtonMenuItem kTree[] = {
    {"Macro", 7, -1, false, R::kNone, kMacroItems},
    {"MacroManagement", 54, kActionMacro, true, R::kNone, {}},
    {"AssignLaunch", 76, kActionAssignLaunch, true, R::kNone, {}},
    {"AssignString", 101, kActionAssignString, true, R::kNone, {}},
    {"MultiMedia", 8, -1, true, R::kNone, kMultiMediaItems},
    {"Profile", 72, -1, false, R::kNone, kProfileItems},
    {"Dpi", 9, -1, true, R::kDpi, kDpiItems},
    {"ReportRate", 10, -1, true, R::kReportRate, kReportRateItems},
    {"Window", 12, -1, true, R::kNone, kWindowItems},
    {"Editor", 11, -1, true, R::kNone, kEditorItems},
    {"MouseBtnLeft", 13, 4, true, R::kMouse, {}},
    {"MouseBtnRight", 14, 5, true, R::kMouse, {}},
    {"MouseBtnMid", 15, 6, true, R::kMouse, {}},
    {"MouseBtn4B", 20, 7, true, R::kMouse, {}},
    {"MouseBtn5F", 21, 8, true, R::kMouse, {}},
    {"MouseBtnLDBClick", 16, 9, true, R::kMouse, {}},
    {"FireButton", 61, 12, true, R::kMouse, {}},
    {"MouseBtnRepeat", 18, kActionMouseBtnRepeat, true, R::kMouse, {}},
    {"KeyboardRepeat", 17, kActionKeyboardRepeat, true, R::kNone, {}},
    {"HotKey", 19, kActionHotKey, true, R::kNone, {}},
    {"ScrollUp", 59, 13, false, R::kNone, {}},
    {"ScrollDown", 60, 14, false, R::kNone, {}},
    {"TiltLeft", 57, 10, false, R::kNone, {}},
    {"TiltRight", 58, 11, false, R::kNone, {}},
    {"WindowsKey", 62, 57, false, R::kNone, {}},
    {"Shift", 56, 55, true, R::kShift, {}},
    {"OpenDriver", 71, 61, false, R::kNone, {}},
    {"KeyDisabled", 77, kActionKeyDisabled, true, R::kNone, {}},
};

// Tests an item before its sub-items, so a parent wins over a descendant of the same name. An
// empty children span ends the recursion.
const ButtonMenuItem* FindIn(std::span<const ButtonMenuItem> items, std::string_view name) {
    for (const ButtonMenuItem& item : items) {
        if (item.name == name)
            return &item;
        if (const ButtonMenuItem* found = FindIn(item.children, name))
            return found;
    }
    return nullptr;
}

bool EntryMatches(const ButtonAssignment& entry, const ButtonAssignment& record) {
    // Bit 7, the toggle flag, is dropped on both sides, so 0x84 and 0x04 count as the same type.
    // Bits 4 to 6 still have to agree.
    uint8_t type = record.type & 0x7F;
    if ((entry.type & 0x7F) != type)
        return false;
    // The dialog templates carry no events: a macro, shortcut or repeat read back from
    // the mouse is recognised by its type alone, so it keeps its function.
    switch (type) {
        case kAssignMacro:
        case kAssignShortcut:
        case kAssignMouseRepeat:
        case kAssignKeyRepeat:
            // An entry of the same type that does carry events is passed over, so the search goes
            // on to the template.
            return entry.eventCount == 0;
        default:
            break;
    }
    // For other types the repeat count and the used event words must all be equal; one different
    // word makes the assignment unknown to this entry.
    return entry.repeatCount == record.repeatCount && entry.SameEvents(record);
}

// Depth first, an item's sub-items before the item itself.
const ButtonMenuItem* FindMatch(std::span<const ButtonMenuItem> items,
                                const ButtonAssignment& record) {
    for (const ButtonMenuItem& item : items) {
        if (const ButtonMenuItem* found = FindMatch(item.children, record))
            return found;
        // The index test has to come first, because -1 is not a catalogue position.
        if (item.actionIndex >= 0 && EntryMatches(ActionEntry(item.actionIndex), record))
            return &item;
    }
    return nullptr;
}

}  // namespace

std::span<const ButtonMenuItem> ButtonConfigMenuTree() {
    return kTree;
}

const ButtonMenuItem* FindButtonMenuItem(std::string_view name) {
    return FindIn(kTree, name);
}

// A device rule replaces the item's initial visibility altogether. The DPI, report rate and shift
// rules also need the mouse answer: dpi true with mouse false still hides the Dpi item.
bool ButtonMenuItemVisible(const ButtonMenuItem& item, const DeviceMenuAnswers& device) {
    switch (item.deviceRule) {
        case MenuDeviceRule::kNone:
            return item.visible;
        case MenuDeviceRule::kMouse:
            return device.mouse;
        case MenuDeviceRule::kDpi:
            return device.mouse && device.dpi;
        case MenuDeviceRule::kReportRate:
            return device.mouse && device.reportRate;
        case MenuDeviceRule::kShift:
            return device.mouse && device.shift;
    }
    return item.visible;
}

bool MatchAssignmentMenuItem(ButtonAssignment& record) {
    // An assignment that already has an id, or has no events, is left alone, so calling this again
    // after an id was set changes nothing.
    if (record.actionId != 0 || record.eventCount == 0)
        return false;
    const ButtonMenuItem* item = FindMatch(kTree, record);
    if (item == nullptr) {
        // With no match the whole record is overwritten, its events included. A caller that still
        // needs the original must pass a copy, as GetAssignmentCaption does.
        record = ActionEntry(kActionKeyDisabled);
        return true;
    }
    const ButtonAssignment& entry = ActionEntry(item->actionIndex);
    // A macro keeps actionId 0 and is reported as unchanged; its caption comes from the type and
    // the stored name instead.
    if (entry.Type() == kAssignMacro)
        return false;
    // Only the id is taken over. The events, repeat count and toggle flag stay as they were read,
    // which matters for shortcuts and repeats, whose matching entry has no events.
    record.actionId = entry.actionId;
    return true;
}

}  // namespace core
