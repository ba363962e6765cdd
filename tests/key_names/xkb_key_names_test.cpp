#include "platform/system/xkb_key_names.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/macro_event_list.h"

namespace plat {
namespace {

std::unique_ptr<XkbKeyNames> Layout(const char* layout) {
    XkbLayoutNames names;
    names.layout = layout;
    auto keys = XkbKeyNames::FromNames(names);
    if (keys == nullptr)
        ADD_FAILURE() << "layout " << layout << " does not compile";
    return keys;
}

struct NameCase {
    uint32_t scan;
    bool extended;
    std::u16string us;
    std::u16string de;
};

const NameCase kCases[] = {
    {44, false, u"Z", u"Y"},
    {21, false, u"Y", u"Z"},
    {30, false, u"A", u"A"},
    {12, false, u"-", u"\u00DF"},
    {39, false, u";", u"\u00D6"},
    {41, false, u"`", u"^"},  // a dead key on de is named by its accent
    {0x3B, false, u"", u""},  // F1
    {0x39, false, u"", u""},  // space
    {0x1C, false, u"", u""},  // Enter
    {0x1D, true, u"", u""},   // right Ctrl
    {0x38, true, u"", u""},   // right Alt (a level-3 shift on de)
    {0x35, true, u"", u""},   // keypad "/"
    {0x37, false, u"", u""},  // keypad "*"
    {0x47, false, u"", u""},  // keypad 7
    {0x59, false, u"", u""},  // beyond the mapped scan codes
    {300, false, u"", u""},
};

TEST(XkbKeyNamesTest, LayoutNamesPrintingKeysOnly) {
    auto us = Layout("us");
    auto de = Layout("de");
    ASSERT_TRUE(us && de);
    for (const NameCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "scan " << c.scan << " extended " << c.extended);
        EXPECT_EQ(us->LayoutKeyName(c.scan, c.extended), c.us);
        EXPECT_EQ(de->LayoutKeyName(c.scan, c.extended), c.de);
    }
}

TEST(XkbKeyNamesTest, UnknownLayoutGivesNoKeymap) {
    XkbLayoutNames names;
    names.layout = "no-such-layout";
    EXPECT_EQ(XkbKeyNames::FromNames(names), nullptr);
}

TEST(XkbKeyNamesTest, CoreNamesComeFromTheLayoutWithTableFallback) {
    auto de = Layout("de");
    ASSERT_TRUE(de);
    struct Case {
        core::KeyCode code;
        std::u16string name;
    } cases[] = {
        {0x1D, u"Y"},                             // usage Z on a German keyboard
        {0x2D, u"\u00DF"},                        // usage "-"
        {0x3A, u"F1"},                            // the table's name
        {0xE4, u"R-CTRL"},                        // extended: the table's name
        {0x55, u"NPAD *"}, {0x80E9, u"Volume+"},  // consumer keys never ask the layout
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(core::KeyNameFromCode(*de, c.code).name, c.name);
    }
    EXPECT_EQ(core::SystemKeyName(*de, 44, false), u"Y");
    EXPECT_EQ(core::SystemKeyName(*de, 0x36, true), u"");
}

// Recording on a German keyboard: the key left of "X" is "Y" there, in the row made as it
// is recorded and in the row made again when the macro is loaded.
TEST(XkbKeyNamesTest, RecordedRowsCarryTheLayoutsNames) {
    auto de = Layout("de");
    ASSERT_TRUE(de);
    core::EventRecorder recorder;
    core::EventList list;
    int at = -1;
    core::MacroRecord options = core::MacroRecord::New();
    options.recordOptions = 0;
    for (uint32_t flags : {0u, 0x80u})
        recorder.Feed(core::KeyFromHook(*de, 0, 44, flags), flags, 0, options, &list, at);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Rows()[0].word, 0x001D);
    EXPECT_EQ(list.Rows()[0].text, u"Y");
    EXPECT_EQ(list.Rows()[1].text, u"Y");
    ASSERT_TRUE(list.WriteBack(options, u"1"));
    core::EventList loaded;
    loaded.Load(options, *de);
    EXPECT_EQ(loaded.Rows(), list.Rows());
}

TEST(XkbKeyNamesTest, MultimediaVirtualKeyReachesItsTableCell) {
    auto us = Layout("us");
    ASSERT_TRUE(us);
    core::HookKey key =
        core::KeyFromHook(*us, 0xAF, 0, core::kHookFlagExtended | core::kHookFlagInjected);
    EXPECT_EQ(key.code, 0x80E9);
    EXPECT_EQ(key.name, u"Volume+");
    EXPECT_EQ(us->ScanCodeFromVirtualKey(0x41), 0u);
}

TEST(XkbKeyNamesTest, SessionWithoutReachableDisplayUsesTheEnvironmentLayout) {
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    setenv("XKB_DEFAULT_LAYOUT", "de", 1);
    auto session = MakeSessionKeyNames();
    EXPECT_EQ(session->LayoutKeyName(44, false), u"Y");
    setenv("DISPLAY", ":4999", 1);  // no server there
    EXPECT_EQ(MakeSessionKeyNames()->LayoutKeyName(44, false), u"Y");
    unsetenv("DISPLAY");
    setenv("XKB_DEFAULT_LAYOUT", "no-such-layout", 1);
    EXPECT_EQ(MakeSessionKeyNames()->LayoutKeyName(44, false), u"Z");
    unsetenv("XKB_DEFAULT_LAYOUT");
    EXPECT_EQ(MakeSessionKeyNames()->LayoutKeyName(44, false), u"Z");
    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
}

}  // namespace
}  // namespace plat
