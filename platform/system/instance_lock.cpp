#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "platform/system/atomic_file.h"

namespace plat {

InstanceLock::~InstanceLock() {
    Unlock();
}

InstanceLock::Result InstanceLock::TryLock(const std::filesystem::path& file) {
    Unlock();
    // A holder that ends removes the file while a starter may have it open: the lock the
    // starter then takes is on a file nobody else can find. So it counts only while the
    // name still leads to the locked file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Result::Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::HeldByAnother : Result::Failed;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.data(), pid.size()) < 0) {
                // The pid is only for messages; the lock holds without it.
            }
            file_ = file;
            fd_ = fd;
            return Result::Locked;
        }
        ::close(fd);
    }
    return Result::Failed;
}

pid_t InstanceLock::HolderPid(const std::filesystem::path& file) {
    const auto text = ReadTextFile(file, 32);
    if (!text)
        return 0;
    pid_t pid = 0;
    std::from_chars(text->data(), text->data() + text->size(), pid);
    return pid > 0 ? pid : 0;
}

void InstanceLock::Unlock() {
    if (fd_ < 0)
        return;
    ::unlink(file_.c_str());
    ::close(fd_);
    fd_ = -1;
    file_.clear();
}

}  // namespace plat
