// Profile files of the K8 device object: defaults on disk, damaged files, export and
// import, the active-profile setting and linked programs.
#include <gtest/gtest.h>

#include <fstream>

#include "core/language_rows.h"
#include "expected_profile.h"
#include "k8_fixture.h"
#include "platform/system/atomic_file.h"

namespace {

using k8test::Rig;

// A file that cannot be read gives an empty vector, the same as an empty file. The comparisons
// below expect whole profile images, so either one makes them fail.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    return plat::ReadWholeFile(p).value_or(std::vector<uint8_t>{});
}

// Truncation matters because cases write over the same path: a shorter content must not keep the
// tail of the former one. The stream closes on return, so the bytes are handed over before the
// caller loads or imports the file.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Bytes(const core::ProfileImage& image) {
    auto a = image.Encode();
    return {a.begin(), a.end()};
}

TEST(K8Profiles, MissingFilesAreWrittenAsDefaults) {
    Rig rig;
    // An index of -1 loads all five profiles at once; an index such as 2 loads that one alone.
    rig.Device().LoadProfiles(-1);
    for (int n = 0; n < 5; ++n) {
        // Profiles count from 0 and file names from 1, so n = 2 is Default3.K8.
        const auto path = rig.ConfigDir() / ("Default" + std::to_string(n + 1) + ".K8");
        EXPECT_EQ(rig.Device().ProfileFilePath(n), path);
        EXPECT_EQ(ReadFile(path), k8test::ExpectedDefaultProfile(n)) << path;
    }
}

TEST(K8Profiles, DamagedFilesAreReplacedAndGoodOnesKept) {
    Rig rig;
    auto& dev = rig.Device();
    dev.LoadProfiles(-1);
    core::ProfileImage custom = core::ProfileImage::Default(0);
    core::SetText(custom.name, u"Mine");
    // The checksum has to follow the name change. Without it the "valid" case would count as
    // damaged and be replaced by the default.
    custom.UpdateChecksum();
    const auto good = Bytes(custom);

    enum Change { kNone, kLonger, kShorter, kFlipped, kEmpty };
    const std::pair<Change, const char*> cases[] = {
        {kNone, "valid"},
        {kLonger, "one byte longer"},
        {kShorter, "one byte shorter"},
        {kFlipped, "name byte flipped"},
        {kEmpty, "empty"},
    };
    // The valid case comes first and leaves "Mine" in memory. The damaged case after it thus also
    // shows that the loaded profile, not just the file, goes back to the default.
    for (const auto& [change, what] : cases) {
        std::vector<uint8_t> content = good;
        if (change == kLonger)
            content.push_back(0);
        if (change == kShorter)
            content.resize(content.size() - 1);
        // The size stays right here, so a size check alone would let this file through.
        if (change == kFlipped)
            content[2] ^= 0x01;
        if (change == kEmpty)
            content.clear();
        const auto path = dev.ProfileFilePath(2);
        WriteFile(path, content);
        dev.LoadProfiles(2);
        // The replacement is the default of the slot being loaded, index 2, although the custom
        // image was built from default 0.
        const auto expected = change == kNone ? good : k8test::ExpectedDefaultProfile(2);
        EXPECT_EQ(Bytes(dev.Profile(2)), expected) << what;
        EXPECT_EQ(ReadFile(path), expected) << what;
    }
    std::filesystem::remove(dev.ProfileFilePath(2));
    dev.LoadProfiles(2);
    EXPECT_EQ(core::TextOf(dev.Profile(2).name), u"PROFILE3");
}

TEST(K8Profiles, ExportOfProfile2ImportsIntoProfile4) {
    Rig rig;
    auto& dev = rig.Device();
    dev.LoadProfiles(-1);
    // This is a reference into the device object, and the edits below are not saved to
    // Default2.K8. The export therefore has to take the profile from memory.
    auto& p2 = dev.Profile(1);
    core::SetText(p2.name, u"Shooter");
    core::SetText(p2.linkedPath, u"C:\\Games\\Game.exe");
    core::SetText(p2.sendTexts[3], u"gg wp");
    p2.settings.reportRate = core::kRate2000Hz;
    const auto file = rig.ConfigDir() / "exported.K8";
    const QString path = QString::fromStdString(file.string());
    // The first argument picks the direction: false writes the slot to the path, true reads the
    // path into the slot. Slots 1 and 3 are the profiles 2 and 4 of the test's name.
    ASSERT_TRUE(dev.TransferProfile(false, 1, path));
    ASSERT_EQ(ReadFile(file).size(), core::ProfileImage::kSize);
    ASSERT_TRUE(dev.TransferProfile(true, 3, path));
    EXPECT_EQ(Bytes(dev.Profile(3)), Bytes(dev.Profile(1)));
    EXPECT_EQ(core::TextOf(dev.Profile(3).linkedPath), u"C:\\Games\\Game.exe");
}

TEST(K8Profiles, InvalidImportChangesNothing) {
    Rig rig;
    auto& dev = rig.Device();
    dev.LoadProfiles(-1);
    // A copy is needed, since Profile(3) refers to the live data that a wrongly accepted import
    // would change.
    const auto before = Bytes(dev.Profile(3));
    const auto file = rig.ConfigDir() / "bad.K8";
    auto bytes = Bytes(core::ProfileImage::Default(0));
    bytes[100] ^= 0xFF;
    WriteFile(file, bytes);
    EXPECT_FALSE(dev.TransferProfile(true, 3, QString::fromStdString(file.string())));
    EXPECT_FALSE(dev.TransferProfile(
        true, 3, QString::fromStdString((rig.ConfigDir() / "none.K8").string())));
    EXPECT_EQ(Bytes(dev.Profile(3)), before);
}

// A file with a right size and checksum whose values the mouse does not have is refused
// with a message row; a file that is not a profile at all is refused without one.
TEST(K8Profiles, AnImportOfImpossibleValuesChangesNothing) {
    Rig rig;
    auto& dev = rig.Device();
    dev.LoadProfiles(-1);
    const auto before = Bytes(dev.Profile(3));
    core::ProfileImage odd = core::ProfileImage::Default(0);
    odd.settings.dpiStages[2].dpiIndex = 130;  // 26200 DPI
    // With a stale checksum the file would be refused as damaged, leaving the message row at 0,
    // and the value check would not be reached.
    odd.UpdateChecksum();
    const auto file = rig.ConfigDir() / "odd.K8";
    WriteFile(file, Bytes(odd));
    EXPECT_FALSE(dev.TransferProfile(true, 3, QString::fromStdString(file.string())));
    EXPECT_EQ(dev.importRefusalRow, core::kRowDataValidationFailed);
    EXPECT_EQ(Bytes(dev.Profile(3)), before);

    auto damaged = Bytes(core::ProfileImage::Default(0));
    damaged[100] ^= 0xFF;
    WriteFile(file, damaged);
    EXPECT_FALSE(dev.TransferProfile(true, 3, QString::fromStdString(file.string())));
    // The same device object still held the row of the refusal before, so this also shows that a
    // new import clears it.
    EXPECT_EQ(dev.importRefusalRow, 0);
    EXPECT_EQ(Bytes(dev.Profile(3)), before);
}

TEST(K8Profiles, OwnFilesAreNotForeign) {
    Rig rig;
    auto& dev = rig.Device();
    dev.LoadProfiles(-1);
    const QString own = QString::fromStdString(dev.ProfileFilePath(0).string());
    EXPECT_FALSE(dev.IsForeignProfileFile(own));
    // The extra "." makes the text differ from the stored path while naming the same file, so
    // comparing plain strings would not do.
    const QString dotted = QString::fromStdString((rig.ConfigDir() / "." / "Default1.K8").string());
    EXPECT_FALSE(dev.IsForeignProfileFile(dotted));
    EXPECT_TRUE(
        dev.IsForeignProfileFile(QString::fromStdString((rig.ConfigDir() / "x.K8").string())));
}

TEST(K8Profiles, LinkedProgramMatching) {
    Rig rig;
    auto& dev = rig.Device();
    // Case is ignored, for letters such as Ä too. A Windows link also matches a Unix path that
    // ends in the same folders below the drive, as with Games/game.exe under drive_c. An equal
    // file name alone is not enough, and an empty link does not match even an empty path.
    struct Case {
        std::u16string linked, running;
        bool match;
    } cases[] = {
        {u"C:\\Games\\Game.exe", u"c:\\games\\GAME.EXE", true},
        {u"C:\\Games\\Game.exe", u"/home/ann/.wine/drive_c/Games/game.exe", true},
        {u"C:\\Games\\Game.exe", u"C:\\Other\\Game.exe", false},
        {u"C:\\Games\\Game.exe", u"/usr/bin/game", false},
        {u"C:\\Spiele\\Äpfel.exe", u"c:\\spiele\\äPFEL.EXE", true},
        {u"/opt/game/run", u"/opt/game/RUN", true},
        {u"/opt/game/run", u"/srv/run", false},
        {u"", u"/usr/bin/game", false},
        {u"", u"", false},
    };
    for (const auto& c : cases) {
        core::SetText(dev.Profile(2).linkedPath, c.linked);
        const int want = c.match ? 2 : -1;
        EXPECT_EQ(dev.FindLinkedProfile(2, c.running.c_str()), want)
            << QString::fromStdU16String(c.linked).toStdString() << " / "
            << QString::fromStdU16String(c.running).toStdString();
    }
    // Index 7 lies outside the five profiles and gives -1 like a failed match.
    EXPECT_EQ(dev.FindLinkedProfile(7, u"x"), -1);
}

TEST(K8Profiles, ActiveProfileSetting) {
    // An unusable value such as 7 or abc reads as 0 but stays in the file. An empty value or a
    // missing key is written out as 0, and a missing file is not created.
    struct Case {
        const char* ini;  // null: no file
        int want;
        const char* after;  // file content afterwards, null: no file
    } cases[] = {
        {nullptr, 0, nullptr},
        {"[Setting]\r\nActiveProfile=3\r\n", 3, "[Setting]\r\nActiveProfile=3\r\n"},
        {"[Setting]\r\nActiveProfile=7\r\n", 0, "[Setting]\r\nActiveProfile=7\r\n"},
        {"[Setting]\r\nActiveProfile=abc\r\n", 0, "[Setting]\r\nActiveProfile=abc\r\n"},
        {"[Setting]\r\nActiveProfile=\r\n", 0, "[Setting]\r\nActiveProfile=0\r\n"},
        {"[Other]\r\nx=1\r\n", 0, "[Other]\r\nx=1\r\n[Setting]\r\nActiveProfile=0\r\n"},
    };
    for (const auto& c : cases) {
        // Each case needs its own folder, because SetActiveProfile(4) at the end of the loop
        // leaves an ini file behind.
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        // The paths must be set before the device object is built, since its constructor already
        // reads the active profile.
        SetAppPaths(folder, folder);
        const auto ini = folder / "Config_K8.ini";
        if (c.ini)
            plat::WriteFileAtomic(ini, std::string_view(c.ini));
        TestCoreApp();
        TClassDeviceK8 dev;
        EXPECT_EQ(dev.activeProfile, c.want) << (c.ini ? c.ini : "(none)");
        EXPECT_EQ(dev.shownProfile, c.want);
        if (c.after) {
            EXPECT_EQ(plat::ReadTextFile(ini).value_or(""), c.after);
        } else {
            EXPECT_FALSE(std::filesystem::exists(ini));
        }
        // Setting a profile writes the key whatever was there before, even where no file existed.
        dev.SetActiveProfile(4);
        EXPECT_NE(plat::ReadTextFile(ini).value_or("").find("ActiveProfile=4"), std::string::npos);
    }
}

TEST(K8Profiles, AccessorsReachTheProfileParts) {
    Rig rig;
    auto& dev = rig.Device();
    // An index of -1 in the accessors means the shown profile, while an explicit index such as 4
    // goes past it.
    dev.shownProfile = 1;
    // The start value differs from 9, so the check below proves that the call wrote it.
    uint8_t key = 0xFF;
    EXPECT_EQ(dev.GetLaunchPath(9, &key, -1), dev.Profile(1).launchPaths[9].data());
    EXPECT_EQ(key, 9);
    EXPECT_EQ(dev.GetSendText(15, nullptr, 4), dev.Profile(4).sendTexts[15].data());
    EXPECT_EQ(dev.GetButtonRecord(16, 0), nullptr);
    EXPECT_EQ(dev.GetButtonRecord(0, 5), nullptr);
    char16_t* linked = nullptr;
    EXPECT_EQ(dev.GetProfileName(-1, &linked), dev.Profile(1).name.data());
    EXPECT_EQ(linked, dev.Profile(1).linkedPath.data());
    // linked still points at profile 1's path from the call before, so the null afterwards shows
    // that a bad index resets the output as well.
    EXPECT_EQ(dev.GetProfileName(5, &linked), nullptr);
    EXPECT_EQ(linked, nullptr);
}

TEST(K8Profiles, DeleteOwnFiles) {
    Rig rig;
    auto& dev = rig.Device();
    dev.LoadProfiles(-1);
    // This puts the ini file on disk; without it the last check could pass with nothing deleted.
    dev.SetActiveProfile(1);
    dev.DeleteOwnFiles();
    for (int n = 0; n < 5; ++n)
        EXPECT_FALSE(std::filesystem::exists(dev.ProfileFilePath(n)));
    EXPECT_FALSE(std::filesystem::exists(dev.ConfigIniPath()));
}

TEST(K8Profiles, PointerSettingsFollowTheWrittenProfile) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    EXPECT_EQ(rig.Pointer().doubleClickTime, 550);  // the active profile's, at connection
    auto& p = dev.Profile(dev.shownProfile).pointer;
    p.cursorSpeed = 15;
    p.acceleration = 1;
    p.doubleClickTime = 950;  // out of range: left alone
    dev.ApplySettings(true);
    // A value out of range holds back its own field alone: speed and acceleration arrive, and the
    // double-click time keeps the 550 set at connection.
    EXPECT_EQ(rig.Pointer().speed, 15);
    EXPECT_EQ(rig.Pointer().acceleration, true);
    EXPECT_EQ(rig.Pointer().doubleClickTime, 550);
}

}  // namespace
