#include "platform/system/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("harrow-atomic-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
};

TEST_F(AtomicFile, ReplacesContentAndKeepsMode) {
    const fs::path f = dir_ / "config_main.ini";
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("old contents, longer than new")));
    ASSERT_EQ(::chmod(f.c_str(), 0600), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("new")));
    EXPECT_EQ(plat::ReadTextFile(f).value_or("?"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(EntryCount(), 1u) << "no temporary file may stay behind";
}

// A write that fails half-way (here: the file size limit, which holds even for root)
// must leave the old file whole and no temporary file behind.
TEST_F(AtomicFile, FailedWriteLeavesOldFile) {
    const fs::path f = dir_ / "macro.kiv";
    const std::string old(64, 'o');
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view(old)));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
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
    EXPECT_FALSE(plat::ReadWholeFile(dir_).has_value());
    const fs::path f = dir_ / "big";
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view(std::string(100, 'b'))));
    EXPECT_FALSE(plat::ReadWholeFile(f, 99).has_value());
    EXPECT_EQ(plat::ReadWholeFile(f, 100).value_or(std::vector<uint8_t>{}).size(), 100u);
    EXPECT_FALSE(plat::ReadWholeFile(dir_ / "missing").has_value());
}

}  // namespace
