#include "core/action_catalogue.h"

#include <initializer_list>

namespace core {
namespace {

struct ActionRow {
    uint8_t type;
    uint8_t actionId;
    uint8_t repeatCount;
    std::initializer_list<MacroEvent> events;
};

// Entry order is the catalogue's order; menu items refer to entries by position.
const ActionRow kActions[kActionCount] = {
    {8, 7, 1, {}},                                         // 0 MacroManagement, MacroSelect
    {4, 17, 0, {}},                                        // 1 KeyboardRepeat
    {2, 18, 0, {}},                                        // 2 MouseBtnRepeat
    {3, 19, 0, {}},                                        // 3 HotKey
    {0, 13, 0, {0x2001}},                                  // 4 MouseBtnLeft
    {0, 14, 0, {0x2002}},                                  // 5 MouseBtnRight
    {0, 15, 0, {0x2004}},                                  // 6 MouseBtnMid
    {0, 20, 0, {0x2008}},                                  // 7 MouseBtn4B
    {0, 21, 0, {0x2010}},                                  // 8 MouseBtn5F
    {0, 16, 2, {0x2001, 0xC014, 0x6001, 0xC014}},          // 9 MouseBtnLDBClick
    {0, 57, 0, {0x2080}},                                  // 10 TiltLeft
    {0, 58, 0, {0x2040}},                                  // 11 TiltRight
    {0, 61, 0, {0x2001, 0xC014, 0x6001, 0xC014}},          // 12 FireButton
    {0, 59, 1, {0x2100}},                                  // 13 ScrollUp
    {0, 60, 1, {0x2F00}},                                  // 14 ScrollDown
    {5, 22, 0, {0x1183}},                                  // 15 MediaCenter
    {5, 23, 0, {0x10B6}},                                  // 16 PreviousTrack
    {5, 24, 0, {0x10B5}},                                  // 17 NextTrack
    {5, 25, 0, {0x10CD}},                                  // 18 PlayPause
    {5, 26, 0, {0x10B7}},                                  // 19 Stop
    {5, 27, 0, {0x10E2}},                                  // 20 Mute
    {5, 28, 0, {0x10E9}},                                  // 21 VolInc
    {5, 29, 0, {0x10EA}},                                  // 22 VolDec
    {6, 36, 0, {0x0100, 0x0006}},                          // 23 Copy
    {6, 37, 0, {0x0100, 0x001B}},                          // 24 Cut
    {6, 38, 0, {0x0100, 0x0011}},                          // 25 New
    {6, 39, 0, {0x0100, 0x0012}},                          // 26 Open
    {6, 40, 0, {0x0100, 0x0019}},                          // 27 Paste
    {6, 41, 0, {0x0100, 0x0013}},                          // 28 Print
    {6, 42, 0, {0x0100, 0x001C}},                          // 29 Repeat
    {6, 43, 0, {0x0100, 0x0016}},                          // 30 Save
    {6, 44, 0, {0x0100, 0x0004}},                          // 31 SelectAll
    {6, 45, 0, {0x0100, 0x001D}},                          // 32 Cancel
    {7, 49, 0, {0x0100, 0x0009}},                          // 33 Search
    {7, 46, 0, {0x1194}},                                  // 34 MyComputer
    {7, 47, 0, {0x1223}},                                  // 35 ACHome
    {7, 48, 1, {0x0400, 0x003D, 0xC00A, 0x403D, 0x4400}},  // 36 CloseWindow
    {7, 50, 1, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B}},  // 37
    {7, 51, 1, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x0011, 0xC00A, 0x4011}},  // 38
    {7, 52, 0, {0x0800, 0x0007}},  // 39 Desktop
    {7, 53, 0, {0x0800, 0x0015}},  // 40 Execute
    {7, 63, 0, {0x1192}},          // 41 Calculator
    {7, 64, 0, {0x118A}},          // 42 Email
    {7, 65, 0, {0x122A}},          // 43 Favorites
    {7, 66, 0, {0x1225}},          // 44 WebForward
    {7, 67, 0, {0x1224}},          // 45 WebBackward
    {7, 68, 0, {0x1226}},          // 46 WebStop
    {7, 69, 0, {0x1227}},          // 47 WebRefresh
    {7, 70, 0, {0x1221}},          // 48 WebSearch
    {9, 30, 1, {0x3004}},          // 49 DpiCycle
    {9, 31, 1, {0x3005}},          // 50 DpiInc
    {9, 32, 1, {0x3006}},          // 51 DpiDec
    {9, 33, 1, {0x3001}},          // 52 ReportRateCycle
    {9, 34, 1, {0x3002}},          // 53 ReportRateInc
    {9, 35, 1, {0x3003}},          // 54 ReportRateDec
    {9, 56, 1, {0x3007}},          // 55 Shift
    {7, 77, 1, {}},                // 56 KeyDisabled
    {7, 62, 0, {0x0800}},          // 57 WindowsKey
    {7, 106, 0, {0x0400}},         // 58 (no item) ALT key
    {7, 105, 0, {0x0100}},         // 59 (no item) CTRL key
    {7, 107, 0, {0x0200}},         // 60 (no item) SHIFT key
    {9, 71, 1, {0x30F0}},          // 61 OpenDriver
    {9, 73, 1, {0x30F1}},          // 62 ProfileCycle
    {9, 74, 1, {0x30F2}},          // 63 ProfileUp
    {9, 75, 1, {0x30F3}},          // 64 ProfileDown
    {9, 76, 1, {0x3080}},          // 65 AssignLaunch (+ button)
    {9, 101, 1, {0x30C0}},         // 66 AssignString (+ button)
};

// The dialog templates (entries 0-3) carry this delay word in every unused slot.
constexpr MacroEvent kTemplateFill = 0xC00A;

std::array<ButtonAssignment, kActionCount> BuildTable() {
    std::array<ButtonAssignment, kActionCount> table{};
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const ActionRow& s = kActions[i];
        ButtonAssignment& a = table[i];
        a.type = s.type;
        a.actionId = s.actionId;
        a.repeatCount = s.repeatCount;
        a.eventCount = static_cast<uint8_t>(s.events.size());
        if (i <= kActionHotKey)
            a.events.fill(kTemplateFill);
        std::size_t k = 0;
        for (MacroEvent e : s.events)
            a.events[k++] = e;
    }
    return table;
}

}  // namespace

const std::array<ButtonAssignment, kActionCount>& ActionTable() {
    static const std::array<ButtonAssignment, kActionCount> table = BuildTable();
    return table;
}

const ButtonAssignment& ActionEntry(int index) {
    return ActionTable().at(static_cast<std::size_t>(index));
}

const ButtonAssignment& MacroTemplate() {
    return ActionTable()[kActionMacro];
}

}  // namespace core
