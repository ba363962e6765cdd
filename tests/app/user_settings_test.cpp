/*
 * Tests reading the language setting from config_main.ini and deleting the settings files, each in
 * a temporary folder. Reading can also write: a file without a usable Language key gets -1 stored,
 * while an absent file is not created. The tests therefore compare the returned number and the
 * full file text afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "platform/system/atomic_file.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace {

class ConfigFolder : public testsupport::TestFolder {
protected:
    ConfigFolder() : TestFolder("harrow-cfg") {}
    fs::path Ini() const { return dir_ / "config_main.ini"; }
    // The marker tells an absent file from an empty one, which would read as "".
    std::string Text() const { return plat::ReadTextFile(Ini()).value_or("<missing>"); }
};

TEST_F(ConfigFolder, MissingFileGivesMinusOneAndWritesNothing) {
    EXPECT_EQ(ReadLanguageSetting(dir_), -1);
    EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(ConfigFolder, MissingOrEmptyKeyIsWrittenBackAsMinusOne) {
    struct Case {
        const char* before;
        const char* after;
    };
    // The key is filled in place or added to its section, and a missing section goes at the end.
    // Names match in any case and keep their spelling, but blanks around the equals sign are
    // dropped, as the last case shows.
    const Case cases[] = {
        {"", "[Setting]\r\nLanguage=-1\r\n"},
        {"[Other]\r\nx=1\r\n", "[Other]\r\nx=1\r\n[Setting]\r\nLanguage=-1\r\n"},
        {"[Setting]\r\nLanguage=\r\nKeep=me\r\n", "[Setting]\r\nLanguage=-1\r\nKeep=me\r\n"},
        {"[setting]\r\nlanguage =   \r\n", "[setting]\r\nlanguage=-1\r\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::WriteFileAtomic(Ini(), std::string_view(c.before)));
        EXPECT_EQ(ReadLanguageSetting(dir_), -1) << c.before;
        EXPECT_EQ(Text(), c.after) << c.before;
    }
}

TEST_F(ConfigFolder, StoredValueIsReadAndTheFileLeftAlone) {
    struct Case {
        const char* text;
        int value;
    };
    // Parsing stops at the first character that is no digit, so "2x" gives 2. A stored -1 is a
    // real value and causes no rewrite.
    const Case cases[] = {
        {"[Setting]\r\nLanguage=4\r\n", 4},
        {"[SETTING]\nLANGUAGE = 0\n", 0},
        {"[Setting]\r\nLanguage=-1\r\n", -1},
        {"[Setting]\r\nLanguage=2x\r\n", 2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::WriteFileAtomic(Ini(), std::string_view(c.text)));
        EXPECT_EQ(ReadLanguageSetting(dir_), c.value) << c.text;
        EXPECT_EQ(Text(), c.text);
    }
}

TEST_F(ConfigFolder, DeletingSettingsKeepsForeignFilesAndTheirFolder) {
    for (const char* f :
         {"config_main.ini", "lightSyncData.bin", "customDefineColor.txt", "macro.kiv", "mine.txt"})
        ASSERT_TRUE(plat::WriteFileAtomic(dir_ / f, std::string_view("x")));
    DeleteMainSettingsFiles(dir_);
    RemoveFolderIfEmpty(dir_);
    // Four of the five files go; mine.txt keeps the folder from being removed until it is deleted
    // too.
    ASSERT_TRUE(fs::exists(dir_));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
    EXPECT_TRUE(fs::exists(dir_ / "mine.txt"));
    fs::remove(dir_ / "mine.txt");
    RemoveFolderIfEmpty(dir_);
    EXPECT_FALSE(fs::exists(dir_));
}

}  // namespace
