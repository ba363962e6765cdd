#pragma once
// core::ByteFileIo over the platform's whole-file reads and atomic writes.
#include "core/byte_file_io.h"

namespace plat {

class FileIoAdapter final : public core::ByteFileIo {
public:
    std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                      std::size_t maxBytes) override;
    bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
};

}  // namespace plat
