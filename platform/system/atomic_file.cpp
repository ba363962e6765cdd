#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <QtGlobal>

namespace plat {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  std::size_t maxBytes) {
    // Non-blocking open: a named pipe or device in place of a file must not hang the
    // program; only regular files are read (the check below).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
    auto bytes = ReadWholeFile(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

namespace {

void Refuse(const std::filesystem::path& path, const char* why) {
    qWarning("harrow800: not writing %s: %s", path.c_str(), why);
}

// Where a write to `path` lands: the path itself when it is absent or a regular file; a
// link's target when the link, the folder that holds it and the target are ours and the
// target is a regular file in a folder we may write (users keep dotfiles as links).
// Anything else (a device, a pipe, a folder, a dangling link, another user's link or
// file) is not ours to replace: as root, a link that another user planted would
// otherwise lead the write to any file of the system, and a link in another user's
// folder can be swapped for such a one at any moment.
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return path;
        Refuse(path, std::strerror(errno));
        return std::nullopt;
    }
    if (S_ISREG(st.st_mode))
        return path;
    if (!S_ISLNK(st.st_mode)) {
        Refuse(path, "not a regular file");
        return std::nullopt;
    }
    const uid_t us = ::geteuid();
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    struct stat folderSt {};
    if (st.st_uid != us || ::stat(folder.c_str(), &folderSt) != 0 || folderSt.st_uid != us) {
        Refuse(path, "a link of another user");
        return std::nullopt;
    }
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (ec || ::stat(target.c_str(), &st) != 0) {
        Refuse(path, "a link to nothing");
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != us ||
        ::access(target.parent_path().c_str(), W_OK) != 0) {
        Refuse(path, "a link to something other than a file of ours");
        return std::nullopt;
    }
    return target;
}

// Never group- or world-writable, always readable and writable by us (a file we could
// not read would count as absent at every start). A replaced file keeps the rest of its
// mode.
mode_t ModeFor(const std::filesystem::path& target) {
    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 0777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return (mode | 0600) & ~static_cast<mode_t>(022);
}

// A file of ours that already holds these bytes with the mode a write would give it:
// writing it again would only cost a flush to the disk (the settings are saved at every
// start and apply, mostly unchanged).
bool AlreadyHolds(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        static_cast<std::size_t>(st.st_size) != bytes.size() ||
        (st.st_mode & 0777) != ModeFor(target))
        return false;
    const auto held = ReadWholeFile(target, bytes.size());
    return held && held->size() == bytes.size() &&
           std::equal(held->begin(), held->end(), bytes.begin());
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    const auto target = WriteTarget(path);
    if (!target)
        return false;
    if (AlreadyHolds(*target, bytes))
        return true;
    std::filesystem::path dir = target->parent_path();
    if (dir.empty())
        dir = ".";
    std::string tmpl = (dir / ("." + target->filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    if (ok)
        ok = ::fchmod(fd, ModeFor(*target)) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(tmpl.c_str(), target->c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is flushed.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text) {
    return WriteFileAtomic(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool IsTempNameOf(std::string_view name, std::string_view file) {
    // As mkostemp fills "XXXXXX": letters and digits.
    constexpr std::size_t kRandom = 6;
    if (file.empty() || name.size() != 1 + file.size() + 1 + kRandom || name.front() != '.' ||
        name.substr(1, file.size()) != file || name[1 + file.size()] != '.')
        return false;
    for (char c : name.substr(name.size() - kRandom)) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

std::size_t RemoveStaleTempFiles(const std::filesystem::path& dir,
                                 std::span<const std::string> files) {
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (std::none_of(files.begin(), files.end(),
                         [&name](const std::string& file) { return IsTempNameOf(name, file); }))
            continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace plat
