/*
 * Checks the table of button actions, the menu tree that offers them, and the matching of records
 * without an action id back to table entries. Menu leaves refer to the table by index, and their
 * caption row normally equals the entry's actionId, so table and tree must change together.
 * Matching fills in the actionId from type, repeat count and events, and falls back to the
 * disabled-key entry when nothing fits.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/action_catalogue.h"
#include "core/button_menu.h"

namespace core {
namespace {

// Builds a record that has its events but no action id, the state in which MatchAssignmentMenuItem
// looks for an entry. The list must not be longer than the events array, since nothing here checks
// it.
ButtonAssignment ReadBack(uint8_t type, uint8_t repeat, std::initializer_list<MacroEvent> events) {
    ButtonAssignment a;
    a.type = type;
    a.repeatCount = repeat;
    a.eventCount = static_cast<uint8_t>(events.size());
    std::size_t i = 0;
    for (MacroEvent e : events)
        a.events[i++] = e;
    return a;
}

TEST(ActionCatalogueTest, SixtySevenEntriesWithTheirFill) {
    const auto& table = ActionTable();
    ASSERT_EQ(table.size(), 67u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ButtonAssignment& a = table[i];
        // Entries 0 to 3 pad their unused words with 0xC00A and the later ones with 0. The padding
        // is part of the stored table, so the loop checks from eventCount up to the array's end.
        MacroEvent fill = i <= 3 ? 0xC00A : 0;
        for (std::size_t k = a.eventCount; k < ButtonAssignment::kMaxEvents; ++k)
            ASSERT_EQ(a.events[k], fill) << "entry " << i << " word " << k;
        EXPECT_NE(a.actionId, 0) << i;
    }
    const ButtonAssignment& t = MacroTemplate();
    EXPECT_EQ(t.type, 8);
    EXPECT_EQ(t.actionId, 7);
    EXPECT_EQ(t.repeatCount, 1);
    EXPECT_EQ(t.eventCount, 0);
}

TEST(ActionCatalogueTest, SampleEntries) {
    struct Case {
        int index;
        uint8_t type, actionId, repeat;
        std::vector<MacroEvent> events;
    } cases[] = {
        {5, 0, 14, 0, {0x2002}},
        {9, 0, 16, 2, {0x2001, 0xC014, 0x6001, 0xC014}},
        {23, 6, 36, 0, {0x0100, 0x0006}},
        {37, 7, 50, 1, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B}},
        {56, 7, 77, 1, {}},
        {60, 7, 107, 0, {0x0200}},
        {66, 9, 101, 1, {0x30C0}},
    };
    for (const Case& c : cases) {
        const ButtonAssignment& a = ActionEntry(c.index);
        EXPECT_EQ(a.type, c.type) << c.index;
        EXPECT_EQ(a.actionId, c.actionId) << c.index;
        EXPECT_EQ(a.repeatCount, c.repeat) << c.index;
        // Only the used words are compared, leaving the padding out; entry 56 has none although
        // its type and repeat count are set.
        EXPECT_EQ(std::vector<MacroEvent>(a.UsedEvents().begin(), a.UsedEvents().end()), c.events)
            << c.index;
    }
}

// Walks the tree depth first, each parent before its children. The list holds pointers into the
// tree, not copies.
void Collect(std::span<const ButtonMenuItem> items, std::vector<const ButtonMenuItem*>& out) {
    for (const ButtonMenuItem& item : items) {
        out.push_back(&item);
        Collect(item.children, out);
    }
}

TEST(ButtonMenuTest, TreeCarriesEveryEntryButTheThreeModifierKeys) {
    std::vector<const ButtonMenuItem*> items;
    Collect(ButtonConfigMenuTree(), items);
    std::set<int> entries;
    std::set<std::string_view> names;
    for (const ButtonMenuItem* item : items) {
        // Names must be unique because FindButtonMenuItem looks items up by name alone; insert
        // reports false for a duplicate.
        EXPECT_TRUE(names.insert(item->name).second) << item->name;
        if (item->children.empty()) {
            // A leaf needs a real entry, and this stops the test before the index reaches
            // ActionEntry. Submenus carry -1 instead.
            ASSERT_GE(item->actionIndex, 0) << item->name;
            entries.insert(item->actionIndex);
            // The caption row is the entry's name row, except for the two macro items.
            if (item->actionIndex != kActionMacro) {
                EXPECT_EQ(item->captionRow, ActionEntry(item->actionIndex).actionId) << item->name;
            }
        } else {
            EXPECT_EQ(item->actionIndex, -1) << item->name;
        }
    }
    // 67 entries less the three left out make 64. The set counts an entry once even when two items
    // share it, as MacroSelect and MacroManagement do.
    EXPECT_EQ(entries.size(), 64u);
    for (int missing : {58, 59, 60})
        EXPECT_EQ(entries.count(missing), 0u);
    EXPECT_EQ(FindButtonMenuItem("MacroSelect")->captionRow, 55);
    EXPECT_EQ(FindButtonMenuItem("MacroManagement")->captionRow, 54);
    EXPECT_FALSE(FindButtonMenuItem("Macro")->visible);
    EXPECT_FALSE(FindButtonMenuItem("Print")->visible);
    EXPECT_TRUE(FindButtonMenuItem("Cut")->visible);
}

TEST(ButtonMenuTest, DeviceAnswersShowAndHideItems) {
    // The two sets of answers differ in the first and last fields only. The mouse items below
    // follow the first one, while HotKey is shown without it.
    DeviceMenuAnswers k8{true, true, true, false};
    DeviceMenuAnswers noMouse{false, true, true, true};
    for (const char* name : {"MouseBtnLeft", "FireButton", "MouseBtnRepeat", "Dpi", "ReportRate"}) {
        EXPECT_TRUE(ButtonMenuItemVisible(*FindButtonMenuItem(name), k8)) << name;
        EXPECT_FALSE(ButtonMenuItemVisible(*FindButtonMenuItem(name), noMouse)) << name;
    }
    EXPECT_FALSE(ButtonMenuItemVisible(*FindButtonMenuItem("Shift"), k8));
    EXPECT_FALSE(ButtonMenuItemVisible(*FindButtonMenuItem("Shift"), noMouse));
    EXPECT_TRUE(ButtonMenuItemVisible(*FindButtonMenuItem("HotKey"), noMouse));
    EXPECT_FALSE(ButtonMenuItemVisible(*FindButtonMenuItem("ScrollUp"), k8));
}

TEST(ButtonMenuTest, ReadBackAssignmentsFindTheirEntries) {
    // The expected result of one match: whether the record was changed, and the actionId it then
    // holds. The same four mouse events give 16 with repeat count 2 but 61 with 0, so the repeat
    // count takes part in the match.
    struct Case {
        ButtonAssignment record;
        bool changed;
        uint8_t actionId;
    } cases[] = {
        {ReadBack(0, 0, {0x2002}), true, 14},
        {ReadBack(0, 2, {0x2001, 0xC014, 0x6001, 0xC014}), true, 16},  // double click
        {ReadBack(0, 0, {0x2001, 0xC014, 0x6001, 0xC014}), true, 61},  // fire button
        {ReadBack(6, 0, {0x0100, 0x0006}), true, 36},
        {ReadBack(9, 1, {0x3004}), true, 30},
        {ReadBack(3, 0, {0x0100, 0, 0, 0, 0x003E}), true, 19},  // shortcut keeps its type
        {ReadBack(4, 5, {0x0004, 0xC010, 0x4004, 0xC010}), true, 17},
        {ReadBack(2, 0, {0x2002, 0xC0FF, 0x6002, 0xC0FF}), true, 18},
        {ReadBack(8 | 0x80, 0, {0x0004, 0x4004}), false, 0},  // macros stay unnamed here
    };
    for (Case& c : cases) {
        // The copy proves that a match sets the name only. The record of type 3, for instance,
        // gets actionId 19 but stays type 3 with its events as they were.
        ButtonAssignment before = c.record;
        EXPECT_EQ(MatchAssignmentMenuItem(c.record), c.changed) << int(c.actionId);
        EXPECT_EQ(c.record.actionId, c.actionId);
        EXPECT_TRUE(c.record.SameEvents(before));
        EXPECT_EQ(c.record.type, before.type);
    }
}

TEST(ButtonMenuTest, UnknownReadBackBecomesButtonOff) {
    // No entry has this event with type 0 and repeat 0. Unlike a match, the fallback replaces the
    // whole record, type and events included.
    ButtonAssignment record = ReadBack(0, 0, {0x2003});
    EXPECT_TRUE(MatchAssignmentMenuItem(record));
    EXPECT_EQ(record, ActionEntry(kActionKeyDisabled));
    // Entries without a menu item are not matched.
    ButtonAssignment alt = ReadBack(7, 0, {0x0400});
    // This is one of the modifier entries the menu leaves out, so it falls back as well; 77 is the
    // actionId of entry 56.
    EXPECT_TRUE(MatchAssignmentMenuItem(alt));
    EXPECT_EQ(alt.actionId, 77);
}

TEST(ButtonMenuTest, RecordsWithActionIdOrWithoutEventsAreLeftAlone) {
    // The same event was replaced in the test above; here the actionId already set prevents that.
    ButtonAssignment named = ReadBack(0, 0, {0x2003});
    named.actionId = 13;
    ButtonAssignment copy = named;
    EXPECT_FALSE(MatchAssignmentMenuItem(named));
    EXPECT_EQ(named, copy);
    // With an eventCount of 0 there is nothing to match, so the record is not turned into the
    // disabled-key entry.
    ButtonAssignment empty;
    EXPECT_FALSE(MatchAssignmentMenuItem(empty));
    EXPECT_EQ(empty, ButtonAssignment{});
}

}  // namespace
}  // namespace core
