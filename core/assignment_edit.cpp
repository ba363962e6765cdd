/*
 * Carries a menu pick through to the button's record. The item name selects a dialog,
 * SetupExchangeBuffer prepares what a setup dialog starts from, and StoreTextEntry writes the
 * confirmed answer of a text dialog.
 */
#include "core/assignment_edit.h"

#include <algorithm>

namespace core {

AssignmentEditKind AssignmentEditKindFor(std::string_view itemName) {
    struct Row {
        std::string_view name;
        AssignmentEditKind kind;
    };
    using D = AssignmentDialog;
    static constexpr Row kRows[] = {
        {"AssignLaunch", {D::kText, 0, "skin_lanuch_program.ini", 169}},
        {"AssignString", {D::kText, 1, "skin_send_string.ini", 170}},
        {"HotKey", {D::kSetup, 0, "skin_shortcut.ini", 0}},
        {"MouseBtnRepeat", {D::kSetup, 1, "skin_fire_button.ini", 0}},
        {"KeyboardRepeat", {D::kSetup, 2, "skin_fire_keyboard.ini", 0}},
        {"MacroManagement", {D::kSetup, 3, "skin_macro_manager.ini", 0}},
        {"MacroSelect", {D::kSetup, 4, "skin_select_macro.ini", 0}},
    };
    for (const Row& row : kRows) {
        if (row.name == itemName)
            return row.kind;
    }
    return {};
}

MacroRecord SetupExchangeBuffer(const MacroRecord* record, int mode,
                                const ButtonAssignment& entry) {
    MacroRecord buffer{};
    if (record != nullptr) {
        // For the two repeat modes the rest of the buffer stays zeroed.
        if (mode == 1 || mode == 2)
            buffer.assignment = record->assignment;
        else
            buffer = *record;
    }
    // Without a record the buffer's actionId is 0, so an entry with any other id is loaded here.
    if (buffer.assignment.actionId != entry.actionId)
        buffer.assignment = entry;
    return buffer;
}

bool StoreTextEntry(MacroRecord& record, char16_t* buffer, std::size_t capacity,
                    std::u16string_view text, const ButtonAssignment& entry, uint8_t key) {
    if (buffer == nullptr || capacity == 0 || text.empty())
        return false;
    // Clearing the whole buffer removes the rest of a longer earlier text and supplies the end
    // mark: with capacity 260, a text of 300 units leaves 259 and a zero.
    std::fill(buffer, buffer + capacity, char16_t{0});
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.begin(), n, buffer);
    record.assignment = entry;
    // The index is ORed in, so it reads back unchanged only if those bits are clear in the entry.
    record.assignment.events[0] = static_cast<MacroEvent>(record.assignment.events[0] | key);
    return true;
}

}  // namespace core
