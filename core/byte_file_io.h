#pragma once
// Whole-file access for core's file formats. core does no I/O of its own: the platform
// hands in an implementation (platform/system/file_io_adapter.h), tests a fake.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace core {

class ByteFileIo {
public:
    virtual ~ByteFileIo() = default;
    // The whole file, or nothing when it is missing, unreadable or longer than maxBytes.
    virtual std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                              std::size_t maxBytes) = 0;
    // Replaces the file as a whole (a crash leaves the old content or the new one) and
    // creates its folder when missing. On failure the old file is untouched.
    virtual bool WriteWholeFile(const std::filesystem::path& path,
                                std::span<const uint8_t> bytes) = 0;
};

}  // namespace core
