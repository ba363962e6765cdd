#include "platform/system/autostart.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/system/atomic_file.h"

namespace fs = std::filesystem;

namespace {

// Gives what follows the first "Exec=" in the text, whatever group it stands in. A missing line
// and an empty value both come back as an empty string.
std::string ExecLine(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Exec=", 0) == 0)
            return line.substr(5);
    }
    return {};
}

TEST(Autostart, ExecLineQuotesThePathAsDesktopEntriesRequire) {
    struct Case {
        const char* executable;
        const char* exec;
    };
    // A backslash in the path ends up as four: quoting makes two of it, the string rule doubles
    // those. A % alone brings no quotes.
    const Case cases[] = {
        {"/usr/bin/harrow800", "/usr/bin/harrow800 Hide"},
        {"/home/a b/bin/harrow800", "\"/home/a b/bin/harrow800\" Hide"},
        // Inside quotes ", `, $ and \ take a backslash; the file's string rules double
        // every backslash once more. A field code's % is doubled.
        {"/opt/$x/h", "\"/opt/\\\\$x/h\" Hide"},
        {"/opt/a\"b/h", "\"/opt/a\\\\\"b/h\" Hide"},
        {"/opt/back\\slash/h", "\"/opt/back\\\\\\\\slash/h\" Hide"},
        {"/opt/100%/h", "/opt/100%%/h Hide"},
    };
    for (const Case& c : cases) {
        const auto text = plat::AutostartEntryText(c.executable);
        ASSERT_TRUE(text) << c.executable;
        EXPECT_EQ(ExecLine(*text), c.exec) << c.executable;
        EXPECT_EQ(text->rfind("[Desktop Entry]\n", 0), 0u);
    }
    // The format is line based, so a newline in the path would cut the Exec line in two; no text
    // is given instead.
    EXPECT_FALSE(plat::AutostartEntryText("/opt/new\nline/h"));
}

TEST(Autostart, TheOptionsThatChooseTheSettingsFolderComeBeforeHide) {
    const auto text =
        plat::AutostartEntryText("/usr/bin/harrow800", {"--config-dir", "/home/ann/my settings"});
    ASSERT_TRUE(text);
    EXPECT_EQ(ExecLine(*text), "/usr/bin/harrow800 --config-dir \"/home/ann/my settings\" Hide");
    EXPECT_FALSE(plat::AutostartEntryText("/usr/bin/harrow800", {"--config-dir", "/a\nb"}));
}

TEST(Autostart, EntryIsWrittenAndRemovedAndADesktopSwitchOffCounts) {
    QTemporaryDir dir;
    const fs::path entry = fs::path(dir.path().toStdString()) / "autostart" / "harrow800.desktop";
    EXPECT_FALSE(plat::AutostartEnabled(entry));

    // The "autostart" folder does not exist yet, so switching on has to create it too.
    ASSERT_TRUE(plat::SetAutostart(entry, true, "/usr/bin/harrow800"));
    EXPECT_TRUE(plat::AutostartEnabled(entry));
    EXPECT_EQ(ExecLine(plat::ReadTextFile(entry).value_or("")), "/usr/bin/harrow800 Hide");

    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        // The temporary stream truncates the old entry and closes at the end of the statement, so
        // the next check reads the complete new text.
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=harrow800 Hide\n"
                             << off << "\n";
        EXPECT_FALSE(plat::AutostartEnabled(entry)) << off;
    }
    // The same key in another group is not the entry's.
    std::ofstream(entry) << "[Desktop Entry]\nExec=harrow800 Hide\n[Desktop Action x]\n"
                            "Hidden=true\n";
    EXPECT_TRUE(plat::AutostartEnabled(entry));

    ASSERT_TRUE(plat::SetAutostart(entry, false, "/usr/bin/harrow800"));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(plat::SetAutostart(entry, false, "/usr/bin/harrow800")) << "already off";
}

TEST(Autostart, AFolderThatCannotBeMadeIsAFailure) {
    QTemporaryDir dir;
    const fs::path blocker = fs::path(dir.path().toStdString()) / "autostart";
    std::ofstream(blocker) << "a file where the folder should be";
    // The parent of the entry is a regular file here, so neither folder nor entry can be created.
    EXPECT_FALSE(plat::SetAutostart(blocker / "harrow800.desktop", true, "/usr/bin/harrow800"));
    EXPECT_FALSE(plat::AutostartEnabled(blocker / "harrow800.desktop"));
}

TEST(Autostart, EntryLivesBelowXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(plat::AutostartEntryPath(), fs::path("/x/config/autostart/harrow800.desktop"));
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
