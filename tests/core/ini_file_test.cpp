/*
 * Drives IniFile entirely in memory: text is parsed, read or changed by section and key, and
 * serialized again. Lookups ignore case and stop at the first match, and Serialize ends lines with
 * CR LF even if the input had a bare LF.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>

namespace {

TEST(IniFile, NamesIgnoreCaseAndValuesAreTrimmed) {
    auto ini = core::IniFile::Parse("[Setting]\r\n  language =  4  \r\n");
    EXPECT_EQ(ini.ReadString("SETTING", "Language"), "4");
    EXPECT_EQ(ini.ReadInteger("setting", "LANGUAGE", -1), 4);
    EXPECT_EQ(ini.ReadInteger("setting", "missing", -1), -1);
}

TEST(IniFile, WritingKeepsOtherLinesAndOrder) {
    const char* text = "; comment\r\n[A]\r\nx=1\r\n\r\n[Setting]\r\nOther = keep\r\nLanguage=\r\n";
    auto ini = core::IniFile::Parse(text);
    // An existing key keeps its line and spelling and changes only its value. A new key goes to
    // the end of its section, and a new section to the end of the file.
    ini.WriteInteger("setting", "language", -1);
    ini.WriteString("Setting", "New", "v");
    ini.WriteString("B", "k", "z");
    EXPECT_EQ(ini.Serialize(),
              "; comment\r\n[A]\r\nx=1\r\n\r\n[Setting]\r\nOther = keep\r\nLanguage=-1\r\nNew=v\r\n"
              "[B]\r\nk=z\r\n");
}

TEST(IniFile, SectionEntriesKeepFileOrderAndFirstDuplicateWins) {
    auto ini = core::IniFile::Parse("[BUTTONPOS]\nb=2\na=1\nB=3\n[x]\nb=9\n");
    auto entries = ini.SectionEntries("buttonpos");
    // The listing includes the duplicate "B", while ReadString stops at the first "b" and gives 2.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "b");
    EXPECT_EQ(entries[1].second, "1");
    EXPECT_EQ(ini.ReadString("BUTTONPOS", "b"), "2");
}

TEST(IniFile, IntegersAsTheProfileFunctionsReadThem) {
    struct Case {
        const char* value;
        int want;
    };
    // Reading takes an optional sign and the leading digits, so "12abc" gives 12, and surrounding
    // quotes are removed first. With no digit at all the default 99 comes back.
    const Case cases[] = {{"-1", -1},  {"+7", 7}, {"12abc", 12}, {"\"3\"", 3},
                          {"abc", 99}, {"", 99},  {"-", 99}};
    for (const auto& c : cases) {
        auto ini = core::IniFile::Parse(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", 99), c.want) << c.value;
    }
}

TEST(IniFile, AWrittenValueReadsBackAsAfterAReload) {
    core::IniFile ini;
    for (const char* v : {"\"quoted\"", "  padded  ", "'single'", "plain"}) {
        // A reload strips quotes and padding, so a read straight after the write has to return the
        // stripped form as well.
        ini.WriteString("S", "k", v);
        const auto reloaded = core::IniFile::Parse(ini.Serialize());
        EXPECT_EQ(ini.ReadString("S", "k"), reloaded.ReadString("S", "k")) << v;
    }
}

TEST(IniFile, DeleteKeyAndTheFirstOfDuplicateSections) {
    auto ini = core::IniFile::Parse("[S]\na=1\nb=2\n[s]\na=9\nc=3\n");
    EXPECT_EQ(ini.ReadString("S", "a"), "1");
    EXPECT_FALSE(ini.Read("S", "c").has_value()) << "only the first section header counts";
    // Only the first [S] loses its key; the a=9 of the second section survives in the output
    // although reads never reach it.
    ini.DeleteKey("s", "A");
    EXPECT_FALSE(ini.Read("S", "a").has_value());
    EXPECT_EQ(ini.Serialize(), "[S]\r\nb=2\r\n[s]\r\na=9\r\nc=3\r\n");
}

// Found by the fuzzer: with two marks in front, a save wrote the second one back and the
// next read saw a different first line.
TEST(IniFile, ByteOrderMarksBeforeTheFirstLineAreNotPartOfIt) {
    const core::IniFile ini =
        core::IniFile::Parse("\xEF\xBB\xBF\xEF\xBB\xBF[Setting]\nLanguage=1\n");
    EXPECT_EQ(ini.ReadInteger("Setting", "Language", 0), 1);
    EXPECT_EQ(core::IniFile::Parse(ini.Serialize()).Serialize(), ini.Serialize());
}

}  // namespace
