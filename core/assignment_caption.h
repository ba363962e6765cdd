#pragma once
// The text a device page shows on a button for its assignment.
#include <string>
#include <string_view>

#include "core/key_codes.h"
#include "core/language_tables.h"
#include "core/macro_record.h"

namespace core {

// Modes as the setup window numbers them: 0 shortcut, 1 mouse-button repeat, 2 key
// repeat, 3 and 4 macro.
std::u16string AssignmentCaption(int mode, const MacroRecord& record, const SystemKeyNames& keys,
                                 const LanguageChoice& language);

// GetAssignmentCaption for a button whose record (or nullptr) and launch path and send
// text (as the device keeps them for that button) are given; texts in `language`.
std::u16string GetAssignmentCaption(const MacroRecord* record, std::u16string_view launchPath,
                                    std::u16string_view sendText, const SystemKeyNames& keys,
                                    const LanguageChoice& language);

// The part of a path after its last "\" or "/".
std::u16string_view FileNamePart(std::u16string_view path);

}  // namespace core
