// Links in the settings folder: the program writes through the user's own links to the
// user's own files, and through nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/k8_profile.h"
#include "device/device_base.h"
#include "device/device_k8.h"
#include "device/pages/k8_pages.h"
#include "platform/system/atomic_file.h"
#include "skin/skin.h"
#include "tests/main_window/main_window_fixture.h"

namespace fs = std::filesystem;

namespace mainwindow {
namespace {

constexpr uid_t kOtherUser = 65534;

// Every file the program keeps in its settings folder.
std::vector<std::string> SettingsFileNames() {
    std::vector<std::string> names = MainSettingsFileNames();
    names.push_back("Config_K8.ini");
    for (int n = 0; n < core::kK8ProfileCount; ++n)
        names.push_back(core::ProfileFileName(n));
    return names;
}

// Start, an edit that Apply writes, and the tray's "Exit".
void StartApplyExit(WindowRig& rig) {
    TForm1& f = rig.Start();
    ASSERT_NE(GetDevice(0), nullptr);
    f.ShowPage(kK8PagePerformance);
    TSkin* page = GetDevice(0)->pages[kK8PagePerformance];
    ASSERT_NE(page, nullptr);
    rig.Click(page, QLatin1String(kReportRateCaptions[0]));
    rig.Click(page, QLatin1String(kReportRateCaptions[3]));
    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    ASSERT_TRUE(rig.Settle());
    f.ExitClick();
    ASSERT_TRUE(rig.Settle());
}

// As root, a settings folder that another user owns, each file a link of theirs to a file
// of root's: nothing of root's changes, whatever the program does.
TEST(SettingsLinks, AnotherUsersLinksToRootsFilesAreNotWrittenThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another user";
    WindowRig rig;
    const fs::path targets = rig.Root() / "roots-files";
    fs::create_directories(targets);
    fs::create_directories(rig.ConfigDir());
    std::vector<std::pair<fs::path, std::string>> planted;
    for (const std::string& name : SettingsFileNames()) {
        const fs::path target = targets / (name + ".system");
        const std::string bytes = "root's own " + name + "\n[Setting]\nKeep=1\n";
        ASSERT_TRUE(plat::WriteFileAtomic(target, std::string_view(bytes)));
        const fs::path link = rig.ConfigDir() / name;
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0);
        planted.emplace_back(target, bytes);
    }
    ASSERT_EQ(::chown(rig.ConfigDir().c_str(), kOtherUser, kOtherUser), 0);

    StartApplyExit(rig);

    for (const auto& [target, bytes] : planted)
        EXPECT_TRUE(plat::ReadTextFile(target) == bytes) << target << " was changed";
    for (const std::string& name : SettingsFileNames())
        EXPECT_TRUE(fs::is_symlink(rig.ConfigDir() / name)) << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(targets), {}),
              static_cast<std::ptrdiff_t>(planted.size()))
        << "nothing new beside root's files";
}

// Links of the user's own to files of their own, as dotfile managers make them, are
// written through: the files take the applied profile, the links stay links.
TEST(SettingsLinks, TheUsersOwnLinksAreWrittenThrough) {
    WindowRig rig;
    const fs::path dotfiles = rig.Root() / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(rig.ConfigDir());
    const std::string profile = core::ProfileFileName(0);
    for (const std::string& name : {profile, std::string("Config_K8.ini")}) {
        ASSERT_TRUE(plat::WriteFileAtomic(dotfiles / name, std::string_view("mine")));
        fs::create_symlink(dotfiles / name, rig.ConfigDir() / name);
    }

    StartApplyExit(rig);

    const auto bytes = plat::ReadWholeFile(dotfiles / profile);
    ASSERT_TRUE(bytes.has_value());
    const auto image = core::ProfileImage::FromFileBytes(*bytes);
    ASSERT_TRUE(image.has_value()) << "the profile was written through the link";
    EXPECT_EQ(image->settings.reportRate, ReportRateCodeAt(3));
    EXPECT_NE(plat::ReadTextFile(dotfiles / "Config_K8.ini").value_or("mine"), "mine");
    EXPECT_TRUE(fs::is_symlink(rig.ConfigDir() / profile));
    EXPECT_TRUE(fs::is_symlink(rig.ConfigDir() / "Config_K8.ini"));
}

}  // namespace
}  // namespace mainwindow
