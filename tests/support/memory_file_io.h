#pragma once
// Files in memory for the core file formats, so that a test or a fuzz run touches no disk.
#include <map>
#include <string>

#include "core/byte_file_io.h"

class MemoryFileIo final : public core::ByteFileIo {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    bool failWrites = false;
    int writes = 0;

    std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                      std::size_t maxBytes) override {
        auto it = files.find(path.string());
        if (it == files.end() || it->second.size() > maxBytes)
            return std::nullopt;
        return it->second;
    }
    bool WriteWholeFile(const std::filesystem::path& path,
                        std::span<const uint8_t> bytes) override {
        ++writes;
        if (failWrites)
            return false;
        files[path.string()] = std::vector<uint8_t>(bytes.begin(), bytes.end());
        return true;
    }
};
