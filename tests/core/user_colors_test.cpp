// The user colour file: built-in defaults for missing or bad lines, the file's own line
// form on the way back, and the slot queries of the chooser.
#include <gtest/gtest.h>

#include "core/color_choice.h"
#include "core/user_colors.h"

namespace {

// The file a fresh table writes, computed from the defaults as COLORREF values.
const char kDefaultFile[] =
    "ColorA=0000FF\nColorB=007FFF\nColorC=00FFFF\nColorD=00FF00\nColorE=FF0000\n"
    "ColorF=FFFF00\nColorG=FF00FF\nColorH=FFFFFF\nColorI=000000\nColorJ=000000\n"
    "ColorK=000000\nColorL=000000\nColorM=000000\nColorN=000000\nColorO=000000\n"
    "ColorP=000000\n";

TEST(UserColors, MissingFileGivesTheDefaultsInTheFilesForm) {
    core::UserColorTable t;
    // An absent value stands for a missing file, and the table then writes out its sixteen default
    // lines.
    t.Load(std::nullopt);
    EXPECT_EQ(t.Text(), kDefaultFile);
    // Red is the low byte, so 0x0000FF is pure red and 0x007FFF has red at FF and green at 7F.
    EXPECT_EQ(t.Value(0), 0x0000FFu);
    EXPECT_EQ(t.Value(1), 0x007FFFu);
}

TEST(UserColors, AWrongKeyGivesThatSlotsDefaultAndIsRewritten) {
    core::UserColorTable t;
    t.Load(std::string("ColorA=FF0000\nColorX=00FF00\n"));
    EXPECT_EQ(t.Value(0), 0xFF0000u) << "blue, as the file stores it";
    // Lines belong to slots by position: the second line must carry the key ColorB, so ColorX does
    // not count and slot 1 keeps its default.
    EXPECT_EQ(t.Value(1), 0x007FFFu);
    std::string expected = kDefaultFile;
    // "ColorA=0000FF" is 7 + 6 = 13 characters, so the line break after it stays in place.
    expected.replace(0, 13, "ColorA=FF0000");
    EXPECT_EQ(t.Text(), expected);
}

TEST(UserColors, LinesAreParsedOrReplacedByTheDefault) {
    struct Case {
        const char* line;
        // Signed, because FFFFFFFF is read as -1, the mark of an empty slot.
        int32_t slotA;
    };
    // A 0x prefix, leading blanks and text after a blank are tolerated. The key must match
    // exactly, including case, and 1000000 is refused because it exceeds FFFFFF.
    const Case cases[] = {
        {"ColorA=00ff00", 0x00FF00},    {"ColorA=0x123456", 0x123456},
        {"ColorA= 12", 0x12},           {"ColorA=123456 and more", 0x123456},
        {"ColorA=FFFFFFFF", -1},        {"ColorA=", 0x0000FF},
        {"ColorA=zz", 0x0000FF},        {"colora=00FF00", 0x0000FF},
        {"ColorA 00FF00", 0x0000FF},    {"ColorA=1000000", 0x0000FF},
        {"ColorA=123456789", 0x0000FF}, {"ColorAA=00FF00", 0x0000FF},
        {"ColorB=00FF00", 0x0000FF},    {"", 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        core::UserColorTable t;
        // The carriage return must not spoil the value or reach the rewritten line.
        t.Load(std::string(c.line) + "\r\n");
        EXPECT_EQ(t.Raw(0), c.slotA);
        EXPECT_EQ(t.Text().substr(0, t.Text().find('\n')), core::UserColorLine('A', c.slotA));
    }
}

TEST(UserColors, EmptySlotsCountAsBlackAndLinesAfterTheSixteenthStay) {
    core::UserColorTable t;
    std::string file = kDefaultFile;
    file.replace(0, 13, "ColorA=FFFFFFFF");
    // This is the seventeenth line; it belongs to no slot and has to come back unchanged.
    file += "# mine\n";
    t.Load(file);
    EXPECT_EQ(t.Raw(0), core::kEmptyUserColor);
    EXPECT_EQ(t.Value(0), 0u);
    EXPECT_EQ(t.FirstEmptyShown(false), 0);
    EXPECT_EQ(t.Text(), file);

    // Storing a colour in the empty slot replaces the FFFFFFFF that stood on its line.
    t.Store(0, 0x00ABCDEF);
    EXPECT_EQ(t.Text().substr(0, 14), "ColorA=ABCDEF\n");
}

TEST(UserColors, TheOffSlotIsSkippedByTheQueries) {
    core::UserColorTable t;
    t.Load(std::nullopt);
    t.Store(core::kOffUserSlot, 0x0000FF);
    // Slot 0 holds 0x0000FF by default and would be found first, so it is given another colour.
    t.Store(0, 0x000001);
    EXPECT_EQ(t.FindShown(0x0000FF, false), core::kOffUserSlot);
    EXPECT_EQ(t.FindShown(0x0000FF, true), -1);
    // Skipping the off slot does not shift the numbering: ColorD is still index 3.
    EXPECT_EQ(t.FindShown(0x00FF00, true), 3);
}

TEST(UserColors, TheReadOutShowsRedGreenBlue) {
    // The low byte 0x11 is red and is printed first, so the digits run opposite to the stored
    // number.
    EXPECT_EQ(core::RgbHexText(0x00332211), "112233");
    EXPECT_EQ(core::RgbHexText(0x000000FF), "FF0000");
}

}  // namespace
