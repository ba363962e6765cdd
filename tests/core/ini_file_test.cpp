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
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "b");
    EXPECT_EQ(entries[1].second, "1");
    EXPECT_EQ(ini.ReadString("BUTTONPOS", "b"), "2");
}

}  // namespace
