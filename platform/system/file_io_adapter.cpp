/*
 * Forwards whole-file reads and writes to the platform functions, creating missing parent folders
 * before a write.
 */
#include "platform/system/file_io_adapter.h"

#include <system_error>

#include "platform/system/atomic_file.h"

namespace plat {

std::optional<std::vector<uint8_t>> FileIoAdapter::ReadWholeFile(const std::filesystem::path& path,
                                                                 std::size_t maxBytes) {
    // Without plat:: the name would find this member and recurse.
    return plat::ReadWholeFile(path, maxBytes);
}

bool FileIoAdapter::WriteWholeFile(const std::filesystem::path& path,
                                   std::span<const uint8_t> bytes) {
    std::filesystem::path dir = path.parent_path();
    // A bare file name has no parent folder to create.
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec)
            return false;
    }
    return plat::WriteFileAtomic(path, bytes);
}

}  // namespace plat
