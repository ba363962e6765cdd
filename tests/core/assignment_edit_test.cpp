/*
 * Checks how the assignment of a button is edited: which record a dialog starts from, how typed
 * text is stored, and how the shortcut and repeat pages turn their fields into event words and
 * back. The tests build a MacroRecord from a catalogue entry, let a core function work on it and
 * compare words, counts and modifiers with literal values. Where an edit is refused, a copy taken
 * beforehand shows that the record was left alone. The last test covers the correction of number
 * boxes on its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/action_catalogue.h"
#include "core/assignment_caption.h"
#include "core/assignment_edit.h"
#include "core/setup_modes.h"

namespace core {
namespace {

// Everything but the assignment is zero, so a name or modifier found later must come from the
// function under test.
MacroRecord WithAssignment(const ButtonAssignment& a) {
    MacroRecord r{};
    r.assignment = a;
    return r;
}

// A combo key has five words: Ctrl, Shift, Alt and Win in slots 0 to 3 and the key in slot 4. The
// name and the modifier byte are set so that a copy of the whole record can be told from a copy of
// the assignment alone.
MacroRecord ComboKeyRecord(MacroEvent key) {
    MacroRecord r = WithAssignment(ActionEntry(kActionHotKey));
    r.assignment.eventCount = 5;
    r.assignment.events[0] = kShortcutCtrl;
    r.assignment.events[4] = key;
    r.shortcutModifiers[0] = 1;
    r.SetName(u"kept");
    return r;
}

// The button holds a different action, so its words must not get into the shortcut dialog; the
// buffer starts from the template.
TEST(AssignmentEdit, ComboKeyOnADoubleClickButtonStartsFromTheTemplate) {
    const MacroRecord doubleClick = WithAssignment(ActionEntry(9));
    const MacroRecord buffer = SetupExchangeBuffer(&doubleClick, 0, ActionEntry(kActionHotKey));
    EXPECT_EQ(buffer.assignment, ActionEntry(kActionHotKey));
}

TEST(AssignmentEdit, ComboKeyOnAComboKeyButtonKeepsItsKeyAndModifiers) {
    const MacroRecord combo = ComboKeyRecord(0x0006);
    const MacroRecord buffer = SetupExchangeBuffer(&combo, 0, ActionEntry(kActionHotKey));
    EXPECT_EQ(buffer, combo) << "mode 0 takes the whole record";
}

TEST(AssignmentEdit, RepeatModesTakeOnlyTheAssignment) {
    MacroRecord repeat = WithAssignment(ActionEntry(kActionKeyboardRepeat));
    // The count and first word are set by hand so that the result can be traced to the button's
    // record; the name and modifier set below must not come along.
    repeat.assignment.eventCount = 4;
    repeat.assignment.events[0] = 0x0004;
    repeat.SetName(u"dropped");
    repeat.shortcutModifiers[1] = 1;
    const MacroRecord buffer = SetupExchangeBuffer(&repeat, 2, ActionEntry(kActionKeyboardRepeat));
    EXPECT_EQ(buffer.assignment, repeat.assignment);
    EXPECT_TRUE(buffer.HasEmptyName());
    EXPECT_EQ(buffer.shortcutModifiers[1], 0);
    // Without a record the template alone.
    EXPECT_EQ(SetupExchangeBuffer(nullptr, 1, ActionEntry(kActionMouseBtnRepeat)).assignment,
              ActionEntry(kActionMouseBtnRepeat));
}

TEST(AssignmentEdit, TextEntryStoresTheEntryWithTheButtonAndCutsTheText) {
    MacroRecord record = WithAssignment(ActionEntry(4));
    // Room for 520 characters and the terminator, so the 600 characters below are cut to 520. The
    // x fill would show up at any place the function failed to write.
    std::u16string buffer(521, u'x');
    const std::u16string longText(600, u'a');
    ASSERT_TRUE(StoreTextEntry(record, buffer.data(), buffer.size(), longText,
                               ActionEntry(kActionAssignLaunch), 3));
    EXPECT_EQ(buffer.substr(0, 520), longText.substr(0, 520));
    EXPECT_EQ(buffer[520], u'\0');
    EXPECT_EQ(record.assignment.actionId, 76);
    // The button number ends up in the low bits of the entry's first word: button 3 gives 0x3083
    // here, and button 7 with the text entry gives 0x30C7 below.
    EXPECT_EQ(record.assignment.events[0], 0x3083);

    // A shorter text clears what a longer one left behind.
    ASSERT_TRUE(StoreTextEntry(record, buffer.data(), buffer.size(), u"ab",
                               ActionEntry(kActionAssignString), 7));
    // The explicit length 3 makes the terminator part of the comparison; without it the string
    // would end after "ab".
    EXPECT_EQ(buffer.substr(0, 3), std::u16string(u"ab\0", 3));
    // The long text had put an "a" at this index, so a zero shows that the rest of the buffer is
    // cleared and not just ended after the new text.
    EXPECT_EQ(buffer[519], u'\0');
    EXPECT_EQ(record.assignment.events[0], 0x30C7);
}

// Empty text is refused with false, and both the record and the text already in the buffer must
// stay as they were.
TEST(AssignmentEdit, EmptyTextLeavesTheButton) {
    MacroRecord record = WithAssignment(ActionEntry(5));
    const MacroRecord before = record;
    std::u16string buffer = u"old path";
    buffer.resize(521);
    EXPECT_FALSE(StoreTextEntry(record, buffer.data(), buffer.size(), u"",
                                ActionEntry(kActionAssignLaunch), 1));
    EXPECT_EQ(record, before);
    EXPECT_EQ(buffer.substr(0, 8), u"old path");
}

// The shortcut page: "None", the four modifiers and the captured key.
struct ShortcutCase {
    const char* what;
    bool none;
    // In the order Ctrl, Shift, Alt, Win, the same as the first four event words.
    std::array<bool, 4> mods;
    MacroEvent key;
    // Whether the page is accepted. If not, the record must be unchanged, and events and caption
    // are not looked at.
    bool stored;
    std::array<MacroEvent, 5> events;
    const char16_t* caption;
};

// "None" overrides the modifiers and needs a key; without it, a modifier or a key is enough. In
// the first row Ctrl is down but "None" wins, so slots 0 to 3 stay 0 and only 0x3E is stored in
// slot 4.
TEST(SetupModes, ShortcutApplying) {
    const ShortcutCase cases[] = {
        {"None down and F5",
         true,
         {true, false, false, false},
         0x003E,
         true,
         {0, 0, 0, 0, 0x3E},
         u"F5"},
        {"Ctrl+Shift, no key",
         false,
         {true, true, false, false},
         0,
         true,
         {0x0100, 0x0200, 0, 0, 0},
         u"Ctrl+Shift"},
        {"all four with C",
         false,
         {true, true, true, true},
         0x0006,
         true,
         {0x0100, 0x0200, 0x0400, 0x0800, 0x0006},
         u"Ctrl+Shift+Alt+Win+C"},
        {"nothing at all", false, {false, false, false, false}, 0, false, {}, u""},
        {"None down without key", true, {true, true, false, false}, 0, false, {}, u""},
    };
    const NoSystemKeyNames keys;
    for (const ShortcutCase& c : cases) {
        MacroRecord record = WithAssignment(ActionEntry(kActionHotKey));
        // Alt is set beforehand, a state no row asks for on its own, so it shows whether the
        // modifier bytes were rewritten or left.
        record.shortcutModifiers = {0, 0, 1, 0};
        const MacroRecord before = record;
        ShortcutPage page;
        page.none = c.none;
        page.modifiers = c.mods;
        page.key.word = c.key;
        EXPECT_EQ(ApplyShortcutPage(page, record), c.stored) << c.what;
        if (!c.stored) {
            EXPECT_EQ(record, before) << c.what;
            continue;
        }
        // The count is 5 even when fewer slots are used; an unused modifier or key keeps its place
        // as a zero word.
        EXPECT_EQ(record.assignment.eventCount, 5) << c.what;
        EXPECT_EQ(record.assignment.repeatCount, 0) << c.what;
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(record.assignment.events[j], c.events[j]) << c.what << " word " << j;
        EXPECT_EQ(AssignmentCaption(0, record, keys, LanguageChoice{}), c.caption) << c.what;
        // "None" leaves the stored modifier bytes as they were.
        if (c.none)
            EXPECT_EQ(record.shortcutModifiers, before.shortcutModifiers) << c.what;
        else
            EXPECT_EQ(record.shortcutModifiers[0], c.mods[0] ? 1 : 0) << c.what;
    }
}

TEST(SetupModes, ShortcutLoadingShowsTheStoredKeyAndModifiers) {
    const NoSystemKeyNames keys;
    MacroRecord record = ComboKeyRecord(0x003E);
    ShortcutPage page = LoadShortcutPage(record, keys);
    EXPECT_EQ(page.key.name, u"F5");
    EXPECT_EQ(page.key.word, 0x003E);
    EXPECT_TRUE(page.modifiers[0]);
    EXPECT_FALSE(page.modifiers[1]);
    // The flag hides the modifiers on the page although the byte for Ctrl is still set in the
    // record.
    record.shortcutNone = 1;
    page = LoadShortcutPage(record, keys);
    EXPECT_EQ(page.modifiers, (std::array<bool, 4>{}));
    // A key without a name is not shown and not kept.
    record.assignment.events[4] = 0x00FF;
    EXPECT_EQ(LoadShortcutPage(record, keys).key.word, 0);
}

TEST(SetupModes, MouseRepeatWithRightButtonAndTooFastSpeed) {
    MacroRecord record = WithAssignment(ActionEntry(kActionMouseBtnRepeat));
    // Tag 1 is the right button. The speed 300 is cut to 255, which is 0xFF, and joined with
    // 0xC000 to 0xC0FF; that word follows both button words, 0x2002 and 0x6002.
    ApplyMouseRepeatPage(1, u"300", u"7", record);
    const ButtonAssignment& a = record.assignment;
    EXPECT_EQ(a.eventCount, 4);
    EXPECT_EQ((std::array<MacroEvent, 4>{a.events[0], a.events[1], a.events[2], a.events[3]}),
              (std::array<MacroEvent, 4>{0x2002, 0xC0FF, 0x6002, 0xC0FF}));
    EXPECT_EQ(a.repeatCount, 7);
    const RepeatPage loaded = LoadMouseRepeatPage(record);
    EXPECT_EQ(loaded.button, 1);
    EXPECT_EQ(loaded.speed, 255);
    // An unknown tag is the left button; text that is not a number counts as 0.
    ApplyMouseRepeatPage(9, u"x", u"", record);
    EXPECT_EQ(record.assignment.events[0], 0x2001);
    // A speed that counts as 0 is stored as 0xC000; it is not raised to 1.
    EXPECT_EQ(record.assignment.events[1], 0xC000);
}

TEST(SetupModes, KeyRepeatOfTheVolumeKeyAndRepeatWhileHeld) {
    MacroRecord record = WithAssignment(ActionEntry(kActionKeyboardRepeat));
    EXPECT_FALSE(ApplyKeyRepeatPage(0, u"10", u"1", record)) << "no key, nothing stored";
    // The key code 0x80E9 becomes the event word 0x10E9, and its counterpart in the third slot has
    // 0x4000 added, giving 0x50E9. Speed 20 is 0x14, hence 0xC014 between them.
    const MacroEvent volumeUp = KeyEvent(0x80E9, false);
    ASSERT_TRUE(ApplyKeyRepeatPage(volumeUp, u"20", u"0", record));
    EXPECT_EQ(record.assignment.events[0], 0x10E9);
    EXPECT_EQ(record.assignment.events[1], 0xC014);
    EXPECT_EQ(record.assignment.events[2], 0x50E9);
    // A repeat count of 0 is valid and stands for repeating while the button is held.
    EXPECT_EQ(record.assignment.repeatCount, 0);
    const NoSystemKeyNames keys;
    const RepeatPage loaded = LoadKeyRepeatPage(record, keys);
    EXPECT_EQ(loaded.key.name, u"Volume+");
    EXPECT_EQ(loaded.speed, 20);
}

// The dialogs write their counted words into the entry as it stands: the words after the
// count keep the template's fill.
TEST(SetupModes, WordsAfterTheCountKeepWhatTheEntryHeld) {
    struct Case {
        const char* what;
        int entry;
        // A common signature for the three pages; the mouse page has no result to pass on, so its
        // lambda returns true.
        std::function<bool(MacroRecord&)> apply;
    };
    const Case cases[] = {
        {"shortcut", kActionHotKey,
         [](MacroRecord& r) {
             ShortcutPage page;
             page.modifiers = {true, false, false, false};
             page.key.word = 0x0006;
             return ApplyShortcutPage(page, r);
         }},
        {"mouse-button repeat", kActionMouseBtnRepeat,
         [](MacroRecord& r) {
             ApplyMouseRepeatPage(1, u"20", u"3", r);
             return true;
         }},
        {"key repeat", kActionKeyboardRepeat,
         [](MacroRecord& r) { return ApplyKeyRepeatPage(0x0004, u"20", u"3", r); }},
    };
    for (const Case& c : cases) {
        const ButtonAssignment& entry = ActionEntry(c.entry);
        MacroRecord record = WithAssignment(entry);
        ASSERT_TRUE(c.apply(record)) << c.what;
        const ButtonAssignment& a = record.assignment;
        // Starts at the first word the page does not count: index 5 for the shortcut, 4 for a
        // repeat.
        for (std::size_t j = a.eventCount; j < a.events.size(); ++j) {
            ASSERT_EQ(a.events[j], entry.events[j]) << c.what << " word " << j;
        }
        // The literal value guards the comparison above, which would also pass if template and
        // record were both filled with something else.
        EXPECT_EQ(a.events.back(), 0xC00A) << c.what << ": the template's fill";
    }
}

// The result is the number to put into the box, or nothing if the text may stay. Empty text counts
// as 0 and is raised to a minimum of 1. "abc" yields 0 although 0 is in range, because the text
// itself must be replaced. "9999999999" does not fit an int and also counts as 0, not as the
// maximum.
TEST(SetupModes, NumberBoxesCorrectTextOutsideTheirRange) {
    struct Case {
        const char16_t* text;
        int min, max;
        std::optional<int> fixed;
    } const cases[] = {
        {u"300", 1, 255, 255}, {u"0", 1, 255, 1},          {u"", 1, 255, 1},
        {u"12", 1, 255, {}},   {u"0", 0, 255, {}},         {u"256", 0, 255, 255},
        {u"abc", 0, 255, 0},   {u"9999999999", 0, 255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampNumberBox(c.text, c.min, c.max), c.fixed)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

}  // namespace
}  // namespace core
