#pragma once
// The 67 ready-made button functions. An entry's actionId is also the language row
// of its name.
#include <array>
#include <cstddef>

#include "core/button_assignment.h"

namespace core {

constexpr std::size_t kActionCount = 67;

// Catalogue positions that code refers to by meaning.
enum ActionIndex : int {
    kActionMacro = 0,
    kActionKeyboardRepeat = 1,
    kActionMouseBtnRepeat = 2,
    kActionHotKey = 3,
    kActionMouseBtnLeft = 4,
    kActionMouseBtnRight = 5,
    kActionKeyDisabled = 56,
    kActionAssignLaunch = 65,
    kActionAssignString = 66,
};

// GetActionTable: entry 0 first.
const std::array<ButtonAssignment, kActionCount>& ActionTable();
const ButtonAssignment& ActionEntry(int index);
// Entry 0: the template of every new macro assignment.
const ButtonAssignment& MacroTemplate();

}  // namespace core
