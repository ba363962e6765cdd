/*
 * Turns a button's stored assignment into the words shown for it. GetAssignmentCaption looks at
 * the low type bits first and hands repeats, shortcuts and macros to AssignmentCaption under a
 * mode number; the rest is named by its action id. Key names come from the caller's SystemKeyNames
 * and fixed words from the LanguageChoice, so nothing is kept between calls.
 */
#include "core/assignment_caption.h"

#include "core/action_catalogue.h"
#include "core/button_menu.h"
#include "core/language_rows.h"
#include "core/language_tables.h"

namespace core {
namespace {

constexpr std::size_t kMaxPathLength = 520;

std::u16string KeyNameOfEvent(MacroEvent e, const SystemKeyNames& keys) {
    return KeyNameFromCode(keys, KeyCodeFromEvent(e)).name;
}

}  // namespace

// The last separator of either kind counts: "C:\Games/run.exe" gives "run.exe", and a path ending
// in one gives an empty view. The result points into the caller's text.
std::u16string_view FileNamePart(std::u16string_view path) {
    std::size_t sep = path.find_last_of(u"\\/");
    return sep == std::u16string_view::npos ? path : path.substr(sep + 1);
}

std::u16string AssignmentCaption(int mode, const MacroRecord& record, const SystemKeyNames& keys,
                                 const LanguageChoice& language) {
    const ButtonAssignment& a = record.assignment;
    switch (mode) {
        case 0: {
            // The key is read from slot 4 whatever the count is, as long as it is not 0.
            std::u16string key = a.eventCount != 0 ? KeyNameOfEvent(a.events[4], keys) : u"";
            uint8_t mods = 0;
            if (record.shortcutNone != 1) {
                // Slot j sets bit j, so modifiers {1, 0, 1, 0} give mods 5.
                for (int j = 0; j < 4; ++j) {
                    if (record.shortcutModifiers[j] != 0)
                        mods |= static_cast<uint8_t>(1u << j);
                }
            }
            return ShortcutText(mods, key);
        }
        case 1: {
            int chosen = 0;
            if (a.eventCount != 0) {
                // Right is tested before middle, so a word with both bits reads as right. The
                // three click rows must stay adjacent for the sum below.
                if (a.events[0] & kMouseRight)
                    chosen = 1;
                else if (a.events[0] & kMouseMiddle)
                    chosen = 2;
            }
            return language.Text(kRowLbClick + chosen);
        }
        case 2:
            return a.eventCount != 0 ? KeyNameOfEvent(a.events[0], keys) : u"";
        case 3:
        case 4: {
            // TerminateName changes the record, so it works on a copy of the const one.
            MacroRecord named = record;
            named.TerminateName();
            return named.Name();
        }
        default:
            return {};
    }
}

std::u16string GetAssignmentCaption(const MacroRecord* record, std::u16string_view launchPath,
                                    std::u16string_view sendText, const SystemKeyNames& keys,
                                    const LanguageChoice& language) {
    if (record == nullptr)
        return {};
    const ButtonAssignment& a = record->assignment;
    switch (a.Type()) {
        case kAssignMouseRepeat:
            return AssignmentCaption(1, *record, keys, language);
        case kAssignShortcut:
            return AssignmentCaption(0, *record, keys, language);
        case kAssignKeyRepeat:
            return AssignmentCaption(2, *record, keys, language);
        case kAssignMacro:
            return AssignmentCaption(4, *record, keys, language);
        default:
            break;
    }
    switch (a.actionId) {
        case 0: {
            if (a.eventCount == 0)
                return language.Text(kRowButtonOff);
            // Events without an action id: name them as reading them back from the mouse
            // would, rather than showing row 0 (the language's own name).
            ButtonAssignment matched = a;
            // Matching rewrites its argument, hence the copy; the button's own record keeps action
            // id 0.
            MatchAssignmentMenuItem(matched);
            return language.Text(matched.actionId != 0 ? matched.actionId : kRowButtonOff);
        }
        case kRowLaunchProgram: {
            // An empty path, or one ending in a separator, leaves no name and falls back to the
            // row's own words.
            std::u16string_view name = FileNamePart(launchPath.substr(0, kMaxPathLength));
            return name.empty() ? language.Text(kRowLaunchProgram) : std::u16string(name);
        }
        case kRowAssignString: {
            std::u16string_view text = sendText.substr(0, kMaxPathLength);
            return text.empty() ? language.Text(kRowAssignString) : std::u16string(text);
        }
        default:
            return language.Text(a.actionId);
    }
}

}  // namespace core
