#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace {

class AtomicFile : public testsupport::TestFolder {
protected:
    AtomicFile() : TestFolder("harrow-atomic") {}

    // The empty braces are the end iterator. Names that start with a dot are counted too, which
    // matters because the temporary files have such names.
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }
};

TEST_F(AtomicFile, ReplacesContentAndKeepsMode) {
    const fs::path f = dir_ / "config_main.ini";
    // The first content is longer on purpose: overwriting in place without cutting the file would
    // leave its tail behind "new".
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("old contents, longer than new")));
    // 0600 differs from the 0644 that a write gives when it corrects a mode, so a kept mode can be
    // told from a newly set one.
    ASSERT_EQ(::chmod(f.c_str(), 0600), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("new")));
    EXPECT_EQ(plat::ReadTextFile(f).value_or("?"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(EntryCount(), 1u) << "no temporary file may stay behind";
}

// Writing what the file already holds touches nothing; any difference in the bytes or
// a mode a write would correct replaces it.
TEST_F(AtomicFile, TheSameBytesLeaveTheFileAsItIs) {
    const fs::path f = dir_ / "Default1.K8";
    // The inode number shows whether the file was replaced, since a new file moved over the name
    // brings its own number. 0 stands for a file that is not there.
    const auto inode = [&f] {
        struct stat st {};
        return ::stat(f.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("profile")));
    const ino_t first = inode();
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("profile")));
    EXPECT_EQ(inode(), first);
    // Same length, only the last byte differs, so comparing sizes or the beginning would not be
    // enough.
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("profilf")));
    EXPECT_EQ(plat::ReadTextFile(f).value_or("?"), "profilf");
    const ino_t second = inode();
    EXPECT_NE(second, first);
    // chmod keeps the inode, so the new number after the next write comes from the write alone:
    // equal bytes do not spare a file whose mode has to go from 0666 to 0644.
    ASSERT_EQ(::chmod(f.c_str(), 0666), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("profilf")));
    EXPECT_NE(inode(), second);
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(EntryCount(), 1u);
}

// A write that fails half-way (here: the file size limit, which holds even for root)
// must leave the old file whole and no temporary file behind.
TEST_F(AtomicFile, FailedWriteLeavesOldFile) {
    const fs::path f = dir_ / "macro.kiv";
    const std::string old(64, 'o');
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view(old)));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which would end the test program. With the signal
    // ignored, the write call fails with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The old 64 bytes fit under 100 and the new 4096 do not, so the write breaks off part-way.
    // Only the soft limit is lowered, because an ordinary user could not raise the hard one again.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here. The limit has to be lifted before anything is checked, as it
    // would also apply to a log file the test program writes.
    const bool ok = plat::WriteFileAtomic(f, std::string_view(std::string(4096, 'n')));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_EQ(plat::ReadTextFile(f).value_or("?"), old);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFile, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(plat::WriteFileAtomic(dir_ / "no" / "file", std::string_view("x")));
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(AtomicFile, ReadRefusesFoldersAndOversizedFiles) {
    // Opening a folder for reading succeeds on Linux, so it needs a refusal of its own.
    EXPECT_FALSE(plat::ReadWholeFile(dir_).has_value());
    const fs::path f = dir_ / "big";
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view(std::string(100, 'b'))));
    // The limit is inclusive: 100 bytes are refused at 99 and read at 100.
    EXPECT_FALSE(plat::ReadWholeFile(f, 99).has_value());
    EXPECT_EQ(plat::ReadWholeFile(f, 100).value_or(std::vector<uint8_t>{}).size(), 100u);
    EXPECT_FALSE(plat::ReadWholeFile(dir_ / "missing").has_value());
}

// Uses lstat so that a link is reported as a link and not as its target. A missing name gives 0,
// which matches no file type.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

// What can stand in the settings folder under a settings file's name. After a write:
// the name is still what `after` says, no file of the folder is group- or world-writable
// and no other file took the content.
struct Hostile {
    const char* what;
    std::function<void(const fs::path& file, const fs::path& decoy)> make;
    bool written;                // the new content is behind the name afterwards
    // Every row has to fill this in, because the loop reads it without checking.
    std::optional<mode_t> type;  // the type the name keeps (a link stays a link)
};

TEST_F(AtomicFile, HostileFilesInPlaceOfASettingsFile) {
    // With no bits masked, a file's mode is exactly what the writer asked for, so a careless mode
    // cannot be hidden by the session's umask.
    const mode_t savedMask = ::umask(0);  // the worst a session can hand over
    const Hostile table[] = {
        {"link to /dev/zero", [](auto& f, auto&) { fs::create_symlink("/dev/zero", f); }, false,
         S_IFLNK},
        {"link to another file of ours", [](auto& f, auto& decoy) { fs::create_symlink(decoy, f); },
         true, S_IFLNK},
        {"link to nothing", [](auto& f, auto& d) { fs::create_symlink(d.string() + ".gone", f); },
         false, S_IFLNK},
        {"mode 000",
         [](auto& f, auto&) {
             ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("old")));
             ::chmod(f.c_str(), 0);
         },
         true, S_IFREG},
        {"world-writable",
         [](auto& f, auto&) {
             ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("old")));
             ::chmod(f.c_str(), 0666);
         },
         true, S_IFREG},
        {"named pipe", [](auto& f, auto&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, false,
         S_IFIFO},
        {"folder", [](auto& f, auto&) { fs::create_directory(f); }, false, S_IFDIR},
        {"2 GB sparse file",
         [](auto& f, auto&) {
             const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             // The file is one large hole and takes up almost no disk space. The off_t matters: 2
             // << 30 is 2147483648 and does not fit an int.
             ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
             ::close(fd);
         },
         true, S_IFREG},
        {"absent", [](auto&, auto&) {}, true, S_IFREG},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_ / "config";
        const fs::path outside = dir_ / "home";
        // Each row starts with fresh folders. remove_all deletes a link itself and does not touch
        // what it points to.
        fs::remove_all(folder);
        fs::remove_all(outside);
        fs::create_directories(folder);
        fs::create_directories(outside);
        const fs::path file = folder / "Config_K8.ini";
        const fs::path decoy = outside / "dotfile";
        ASSERT_TRUE(plat::WriteFileAtomic(decoy, std::string_view("decoy")));
        ::chmod(decoy.c_str(), 0640);
        c.make(file, decoy);

        // Reading it returns at once (a pipe has no writer) and loads no 2 GB.
        const auto before = plat::ReadWholeFile(file);
        // The longest content that may be read is "decoy" with 5 bytes, through the link.
        // /dev/zero and the 2 GB file must give nothing, not a shortened piece.
        EXPECT_TRUE(!before || before->size() <= 5) << before->size();
        const bool ok = plat::WriteFileAtomic(file, std::string_view("[Setting]\r\n"));
        EXPECT_EQ(ok, c.written);
        EXPECT_EQ(ModeOf(file) & S_IFMT, *c.type);
        if (c.written) {
            EXPECT_EQ(plat::ReadTextFile(file).value_or("?"), "[Setting]\r\n");
        }
        // The decoy may change in one case only, when the name is a link to it and the write
        // succeeded. In every other row it must still hold its own text.
        const bool throughLink = c.written && *c.type == S_IFLNK;
        EXPECT_EQ(plat::ReadTextFile(decoy).value_or("?"), throughLink ? "[Setting]\r\n" : "decoy");
        for (const fs::path& d : {folder, outside}) {
            for (const auto& e : fs::directory_iterator(d)) {
                const mode_t m = ModeOf(e.path());
                // The mode bits of a link are always 0777 on Linux and say nothing about access,
                // so only regular files are checked.
                if (S_ISLNK(m) || S_ISDIR(m) || S_ISFIFO(m))
                    continue;
                EXPECT_EQ(m & 022, 0u) << e.path();
                // The owner must be able to read and write afterwards, which requires the file
                // with mode 000 to be repaired.
                EXPECT_EQ(m & 0600, 0600u) << e.path();
                // Catches a leftover temporary file, and also decoy.gone if a write had created
                // the target of the dangling link.
                EXPECT_TRUE(e.path() == file || e.path() == decoy) << "left behind: " << e.path();
            }
        }
    }
    ::umask(savedMask);
}

// A link is written through only when the link, its folder and its target are ours: as
// root, another user's link would otherwise lead the write to any file of the system.
TEST_F(AtomicFile, OnlyOurOwnLinksInOurOwnFolderAreWrittenThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    constexpr uid_t kOther = 65534;
    struct Case {
        const char* name;
        uid_t target, link, folder;
        bool written;
    };
    const uid_t us = ::geteuid();
    const Case cases[] = {
        {"all ours", us, us, us, true},
        {"their target", kOther, us, us, false},
        {"their link to our file", us, kOther, us, false},
        {"our link in their folder", us, us, kOther, false},
        {"their link in their folder", us, kOther, kOther, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / (std::string("settings-") + c.name);
        fs::create_directories(folder);
        const fs::path target = dir_ / (std::string("target-") + c.name);
        ASSERT_TRUE(plat::WriteFileAtomic(target, std::string_view("theirs")));
        ASSERT_EQ(::chown(target.c_str(), c.target, c.target), 0);
        const fs::path link = folder / "macro.kiv";
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), c.link, c.link), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folder, c.folder), 0);

        EXPECT_EQ(plat::WriteFileAtomic(link, std::string_view("ours")), c.written);
        EXPECT_EQ(plat::ReadTextFile(target).value_or("?"), c.written ? "ours" : "theirs");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
    }
}

// Only the temporary files of the names the caller writes go; the user's own dot-files
// look alike and stay.
TEST_F(AtomicFile, StaleTemporaryFilesOfOurFilesAreRemovedAndNothingElse) {
    const std::string own[] = {"Default2.K8", "config_main.ini", "macro.kiv"};
    struct Entry {
        const char* name;
        bool removed;
    };
    const Entry entries[] = {
        {".Default2.K8.a1B2c3", true},
        {".config_main.ini.XXXXXX", true},
        {".macro.kiv.000000", true},
        {".mynotes.backup", false},
        {".profile-export.2024ab", false},
        {".Default3.K8.a1B2c3", false},
        {".Default2.K8.a1B2c", false},
        {".Default2.K8.a1B2c!", false},
        {".Default2.K8.a1B2c3x", false},
        {"Default2.K8.a1B2c3", false},
        {"..a1B2c3", false},
        {".Default2.K8", false},
        {".Default2.K8..a1B2c3", false},
        {".config_main.ini.bak.a1B2c3", false},
        {".macro.kiv.a1B2-3", false},
    };
    for (const auto& e : entries)
        ASSERT_TRUE(plat::WriteFileAtomic(dir_ / e.name, std::string_view("x")));
    // Only regular files: a folder or a link with such a name stays.
    fs::create_directory(dir_ / ".macro.kiv.Abc123");
    fs::create_symlink(dir_ / "Default2.K8.a1B2c3", dir_ / ".Default2.K8.Abc123");
    std::size_t expected = 0;
    for (const auto& e : entries)
        expected += e.removed;
    if (::geteuid() == 0) {
        ASSERT_TRUE(plat::WriteFileAtomic(dir_ / ".config_main.ini.Abc123", std::string_view("x")));
        ASSERT_EQ(::chown((dir_ / ".config_main.ini.Abc123").c_str(), 65534, 65534), 0);
    }

    EXPECT_EQ(plat::RemoveStaleTempFiles(dir_, own), expected);
    for (const auto& e : entries)
        EXPECT_EQ(fs::exists(dir_ / e.name), !e.removed) << e.name;
    EXPECT_TRUE(fs::is_directory(dir_ / ".macro.kiv.Abc123"));
    EXPECT_TRUE(fs::is_symlink(dir_ / ".Default2.K8.Abc123"));
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::exists(dir_ / ".config_main.ini.Abc123"));
    }
}

}  // namespace
