/*
 * Exercises the lock file that admits one holder at a time and names it by process id. Two lock
 * objects in one process compete first, then a forked child leaves its file behind for the parent
 * to take over. Objects of the wrong kind at the path must make locking fail.
 */
#include "platform/system/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace {

class InstanceLockTest : public testsupport::TestFolder {
protected:
    InstanceLockTest() : TestFolder("harrow-lock") {}
    fs::path File() const { return dir_ / "instance.lock"; }
};

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheFileGoesWithIt) {
    plat::InstanceLock first;
    ASSERT_EQ(first.TryLock(File()), plat::InstanceLock::Result::Locked);
    EXPECT_EQ(plat::InstanceLock::HolderPid(File()), ::getpid());
    // Same process, separate object: a lock owned by the process as a whole, as fcntl record locks
    // are, would let this one through.
    plat::InstanceLock second;
    EXPECT_EQ(second.TryLock(File()), plat::InstanceLock::Result::HeldByAnother);
    // Letting go of a lock it never got leaves the holder's file alone.
    second.Unlock();
    EXPECT_TRUE(fs::exists(File()));
    first.Unlock();
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(second.TryLock(File()), plat::InstanceLock::Result::Locked);
}

// What a holder killed without a chance to clean up leaves never blocks the next start.
TEST_F(InstanceLockTest, AKilledHoldersFileIsTakenOver) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit runs no destructors, so the file stays as after a kill. The exit code carries the
        // result, because a failed check in the child would not reach the parent's test run.
        plat::InstanceLock held;
        ::_exit(held.TryLock(File()) == plat::InstanceLock::Result::Locked ? 0 : 1);
    }
    int status = -1;
    // Once the child is reaped, the kernel has closed its descriptors and its pid names no running
    // process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_EQ(plat::InstanceLock::HolderPid(File()), child);
    plat::InstanceLock next;
    EXPECT_EQ(next.TryLock(File()), plat::InstanceLock::Result::Locked);
    EXPECT_EQ(plat::InstanceLock::HolderPid(File()), ::getpid());
}

TEST_F(InstanceLockTest, ALinkOrAFolderInPlaceOfTheFileIsRefused) {
    fs::create_directory_symlink(dir_, File());
    plat::InstanceLock lock;
    EXPECT_EQ(lock.TryLock(File()), plat::InstanceLock::Result::Failed);
    fs::remove(File());
    fs::create_directory(File());
    EXPECT_EQ(lock.TryLock(File()), plat::InstanceLock::Result::Failed);
    // With no readable pid at the path the answer is 0, which is no process's pid here.
    EXPECT_EQ(plat::InstanceLock::HolderPid(File()), 0);
}

}  // namespace
