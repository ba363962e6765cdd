#pragma once
// The lock that makes one instance the first: an advisory lock on a file in the private
// runtime folder. The kernel drops it when its holder ends in any way, so no lock is ever
// stale, and taking it writes nothing that must reach the disk.
#include <sys/types.h>

#include <filesystem>

namespace plat {

class InstanceLock {
public:
    enum class Result { Locked, HeldByAnother, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result TryLock(const std::filesystem::path& file);
    // The pid the holder wrote into the file, for messages; 0 when there is none.
    static pid_t HolderPid(const std::filesystem::path& file);
    // Removes the file, then lets the lock go.
    void Unlock();
    bool Locked() const { return fd_ >= 0; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace plat
