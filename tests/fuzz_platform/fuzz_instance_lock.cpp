// Any bytes as the instance lock file a holder left behind (or another program wrote):
// reading its pid gives a positive pid or none, taking the lock over such a file works and
// writes our pid into it, a second taker is told it is held, and letting go removes the
// file. With an odd first byte the lock's name is a link to a file with those bytes:
// taking the lock then fails and the link's target is left as it was.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/system/instance_lock.h"

namespace {

// One folder for the whole run; it goes at exit.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        char name[] = "/tmp/harrow800-fuzz-lock-XXXXXX";
        if (::mkdtemp(name) == nullptr)
            std::abort();
        path = name;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& Folder() {
    static const TempFolder folder;
    return folder.path;
}

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool linked = size > 0 && (data[0] & 1) != 0;
    const auto lock = Folder() / "instance.lock";
    const auto other = Folder() / "other";
    std::error_code ec;
    std::filesystem::remove(lock, ec);
    std::filesystem::remove(other, ec);
    {
        std::ofstream out(linked ? other : lock, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    if (linked)
        std::filesystem::create_symlink(other, lock);

    const pid_t before = plat::InstanceLock::HolderPid(lock);
    if (before < 0 || (before > 0 && (bytes.empty() || bytes[0] < '0' || bytes[0] > '9')))
        std::abort();

    plat::InstanceLock first;
    const auto result = first.TryLock(lock);
    if (linked) {
        if (result != plat::InstanceLock::Result::Failed || first.Locked() ||
            Contents(other) != bytes)
            std::abort();
        return 0;
    }
    if (result != plat::InstanceLock::Result::Locked ||
        plat::InstanceLock::HolderPid(lock) != ::getpid() ||
        Contents(lock) != std::to_string(::getpid()) + "\n")
        std::abort();
    plat::InstanceLock second;
    if (second.TryLock(lock) != plat::InstanceLock::Result::HeldByAnother || second.Locked())
        std::abort();
    first.Unlock();
    if (std::filesystem::exists(lock, ec))
        std::abort();
    return 0;
}
