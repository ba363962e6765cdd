/*
 * Checks how relative names with Windows separators are joined to a folder, and how the
 * configuration, data and skin folders follow from the environment or from explicit overrides.
 */
#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets a variable for one scope, or unsets it when the value is null, and puts the former state
// back at the end. The name is kept as a pointer, so it must outlive the object; string literals
// do.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Env() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(Paths, JoinRelativeTakesWindowsSeparators) {
    EXPECT_EQ(plat::JoinRelative("/s", "K8\\skin_dpi.ini"), "/s/K8/skin_dpi.ini");
    // The leading separator has to go: std::filesystem would take "/ScrollBar.bmp" as absolute and
    // drop "/s".
    EXPECT_EQ(plat::JoinRelative("/s", "\\ScrollBar.bmp"), "/s/ScrollBar.bmp");
    EXPECT_EQ(plat::JoinRelative("/s", "a/b.bmp"), "/s/a/b.bmp");
}

TEST(Paths, ConfigFolderFollowsXdgRulesAndOverrides) {
    Env home("HOME", "/home/u");
    {
        Env xdg("XDG_CONFIG_HOME", "/x");
        EXPECT_EQ(plat::ResolvePaths(std::nullopt, std::nullopt).configDir, "/x/harrow800/config");
    }
    {
        // A relative XDG_CONFIG_HOME is invalid and ignored.
        Env xdg("XDG_CONFIG_HOME", "rel");
        EXPECT_EQ(plat::ResolvePaths(std::nullopt, std::nullopt).configDir,
                  "/home/u/.config/harrow800/config");
    }
    // Overrides are used as given, with no "harrow800/config" appended; the skin folder follows
    // the data folder.
    const auto p = plat::ResolvePaths(std::filesystem::path("/c"), std::filesystem::path("/d"));
    EXPECT_EQ(p.configDir, "/c");
    EXPECT_EQ(p.dataDir, "/d");
    EXPECT_EQ(p.skinDir, "/d/skins");
}

}  // namespace
