#include "platform/system/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/system/atomic_file.h"

namespace fs = std::filesystem;

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("harrow-lock-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "instance.lock";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path file_;
};

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheFileGoesWithIt) {
    plat::InstanceLock first;
    ASSERT_EQ(first.TryLock(file_), plat::InstanceLock::Result::Locked);
    EXPECT_EQ(plat::InstanceLock::HolderPid(file_), ::getpid());
    plat::InstanceLock second;
    EXPECT_EQ(second.TryLock(file_), plat::InstanceLock::Result::HeldByAnother);
    // Letting go of a lock it never got leaves the holder's file alone.
    second.Unlock();
    EXPECT_TRUE(fs::exists(file_));
    first.Unlock();
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(second.TryLock(file_), plat::InstanceLock::Result::Locked);
}

// What a holder killed without a chance to clean up leaves never blocks the next start.
TEST_F(InstanceLockTest, AKilledHoldersFileIsTakenOver) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        plat::InstanceLock held;
        ::_exit(held.TryLock(file_) == plat::InstanceLock::Result::Locked ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(file_));
    EXPECT_EQ(plat::InstanceLock::HolderPid(file_), child);
    plat::InstanceLock next;
    EXPECT_EQ(next.TryLock(file_), plat::InstanceLock::Result::Locked);
    EXPECT_EQ(plat::InstanceLock::HolderPid(file_), ::getpid());
}

TEST_F(InstanceLockTest, ALinkOrAFolderInPlaceOfTheFileIsRefused) {
    fs::create_directory_symlink(dir_, file_);
    plat::InstanceLock lock;
    EXPECT_EQ(lock.TryLock(file_), plat::InstanceLock::Result::Failed);
    fs::remove(file_);
    fs::create_directory(file_);
    EXPECT_EQ(lock.TryLock(file_), plat::InstanceLock::Result::Failed);
    EXPECT_EQ(plat::InstanceLock::HolderPid(file_), 0);
}

}  // namespace
