/*
 * Checks the texts shown to the user: version numbers, escaped menu captions, profile names and
 * the caption that describes what a button does. The caption tests share a fixture that uses
 * NoSystemKeyNames and chooses English, so the expected strings do not depend on the machine. They
 * build a record from a catalogue row, change single fields and pass it to GetAssignmentCaption
 * together with a program path and a text.
 */
#include "core/ui_text.h"

#include <gtest/gtest.h>

#include "core/action_catalogue.h"
#include "core/assignment_caption.h"
#include "core/language_tables.h"

namespace core {
namespace {

// The high byte prints in hex without a leading zero and the low byte with two digits: 0x0105
// gives 1.05 and 0x0FFF gives F.FF.
TEST(UiTextTest, FormatVersion) {
    struct Case {
        uint16_t v;
        std::u16string text;
    } cases[] = {
        {0x0105, u"1.05"},  {0x1A05, u"1A.05"}, {0x0099, u"0.99"},
        {0x1000, u"10.00"}, {0x0FFF, u"F.FF"},  {0xFFFF, u"FF.FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatVersion(c.v), c.text) << std::hex << c.v;
}

TEST(UiTextTest, EscapeMenuCaption) {
    // Each ampersand is doubled on its own, so the pair at the end becomes four.
    EXPECT_EQ(EscapeMenuCaption(u"A&B&&"), u"A&&B&&&&");
    // A caption that is just one dash gets an ampersand appended; two dashes stay as they are.
    EXPECT_EQ(EscapeMenuCaption(u"-"), u"-&");
    EXPECT_EQ(EscapeMenuCaption(u"--"), u"--");
    EXPECT_EQ(EscapeMenuCaption(u""), u"");
}

class CaptionTest : public ::testing::Test {
protected:
    NoSystemKeyNames keys;
    LanguageChoice english;
    void SetUp() override { english.Choose(0, kLanguageEnglish); }
    // Fills in just the assignment. Name, modifiers and the other options keep the values of a
    // default record.
    MacroRecord WithEntry(int index) {
        MacroRecord r;
        r.assignment = ActionEntry(index);
        return r;
    }
};

TEST_F(CaptionTest, ProfileCaption) {
    EXPECT_EQ(ProfileCaption(0, english), u"PROFILE1");
    EXPECT_EQ(ProfileCaption(4, english), u"PROFILE5");
    // Profile indexes run from 0 to 4 and print one higher; outside that range the caption is
    // empty.
    EXPECT_EQ(ProfileCaption(5, english), u"");
    EXPECT_EQ(ProfileCaption(-1, english), u"");
}

TEST_F(CaptionTest, CatalogueEntriesShowTheirRow) {
    MacroRecord copy = WithEntry(23);
    EXPECT_EQ(GetAssignmentCaption(&copy, u"", u"", keys, english), u"Copy");
    MacroRecord off;
    EXPECT_EQ(GetAssignmentCaption(&off, u"", u"", keys, english), u"Button off");
    EXPECT_EQ(GetAssignmentCaption(nullptr, u"", u"", keys, english), u"");
    // Events without an action id are named by the entry they match.
    MacroRecord unnamed = WithEntry(5);
    unnamed.assignment.actionId = 0;
    EXPECT_EQ(GetAssignmentCaption(&unnamed, u"", u"", keys, english), u"Right Click");
    // With the first event changed, the entry no longer matches and the caption falls back to the
    // one for an unassigned button.
    unnamed.assignment.events[0] = 0x2003;
    EXPECT_EQ(GetAssignmentCaption(&unnamed, u"", u"", keys, english), u"Button off");
}

TEST_F(CaptionTest, LaunchAndStringShowTheirTextOrTheItemCaption) {
    MacroRecord launch = WithEntry(kActionAssignLaunch);
    EXPECT_EQ(GetAssignmentCaption(&launch, u"", u"", keys, english), u"Launch Program");
    // The caption is the last part of the path, for forward slashes and backslashes alike.
    EXPECT_EQ(GetAssignmentCaption(&launch, u"/usr/bin/gimp", u"", keys, english), u"gimp");
    EXPECT_EQ(GetAssignmentCaption(&launch, u"C:\\Games\\game.exe", u"", keys, english),
              u"game.exe");
    MacroRecord text = WithEntry(kActionAssignString);
    EXPECT_EQ(GetAssignmentCaption(&text, u"", u"", keys, english), u"Assign a string");
    EXPECT_EQ(GetAssignmentCaption(&text, u"", u"hello", keys, english), u"hello");
}

TEST_F(CaptionTest, CompoundFunctionsAreDescribed) {
    MacroRecord shortcut = WithEntry(kActionHotKey);
    // The key stands in the fifth event, while the Ctrl and Shift in the caption go with the first
    // two modifier flags.
    shortcut.assignment.eventCount = 5;
    shortcut.assignment.events = {0x0100, 0x0200, 0, 0, 0x003E};
    shortcut.shortcutModifiers = {1, 1, 0, 0};
    EXPECT_EQ(GetAssignmentCaption(&shortcut, u"", u"", keys, english), u"Ctrl+Shift+F5");
    // shortcutNone wins over modifier flags that are still set, so just the key remains.
    shortcut.shortcutNone = 1;
    EXPECT_EQ(GetAssignmentCaption(&shortcut, u"", u"", keys, english), u"F5");

    MacroRecord fire = WithEntry(kActionMouseBtnRepeat);
    fire.assignment.eventCount = 4;
    // Press, delay, release, delay: the caption names the button and leaves out the timing.
    fire.assignment.events = {0x2002, 0xC0FF, 0x6002, 0xC0FF};
    EXPECT_EQ(GetAssignmentCaption(&fire, u"", u"", keys, english), u"RB Click");

    MacroRecord keyRepeat = WithEntry(kActionKeyboardRepeat);
    keyRepeat.assignment.eventCount = 4;
    keyRepeat.assignment.events = {0x10E9, 0xC010, 0x50E9, 0xC010};
    EXPECT_EQ(GetAssignmentCaption(&keyRepeat, u"", u"", keys, english), u"Volume+");

    MacroRecord macro = WithEntry(kActionMacro);
    // Fills all 16 units and so overwrites the terminator; the caption must still stop after 15.
    macro.name.fill(u'M');
    EXPECT_EQ(GetAssignmentCaption(&macro, u"", u"", keys, english), std::u16string(15, u'M'));
}

}  // namespace
}  // namespace core
