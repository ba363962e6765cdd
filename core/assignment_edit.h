#pragma once
// What a pick in the button-assignment menu does to a button's record: which dialog it
// needs, the exchange buffer that dialog starts from, and how its answer is stored.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/macro_record.h"

namespace core {

enum class AssignmentDialog : uint8_t { kNone, kText, kSetup };

struct AssignmentEditKind {
    AssignmentDialog dialog = AssignmentDialog::kNone;
    // kSetup: the setup window's mode 0..4; kText: 0 launch program, 1 send string.
    int mode = 0;
    const char* skinFile = "";
    int promptRow = 0;  // kText only
};

// By the picked item's component name ("AssignLaunch", "HotKey", ...); plain entries
// give kNone.
AssignmentEditKind AssignmentEditKindFor(std::string_view itemName);

// The record the setup window starts from: zeroed, then the button's record (modes 1 and
// 2 take only its assignment), and the entry's template when the button held another
// kind of function.
MacroRecord SetupExchangeBuffer(const MacroRecord* record, int mode, const ButtonAssignment& entry);

// A confirmed text entry: an empty text changes nothing (false). Otherwise the buffer
// (capacity units, the last kept for the end mark) takes at most capacity - 1 units of
// the text, the record takes the entry with the button index in the low bits of its
// first event word, and the result is true.
bool StoreTextEntry(MacroRecord& record, char16_t* buffer, std::size_t capacity,
                    std::u16string_view text, const ButtonAssignment& entry, uint8_t key);

}  // namespace core
