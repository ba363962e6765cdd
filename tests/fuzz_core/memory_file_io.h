/*
 * Implements the byte-file interface over a public map from path text to contents, which a harness
 * can fill before a load and inspect after a write.
 */
#pragma once
#include <map>
#include <string>

#include "core/byte_file_io.h"

// Files in memory, so that a fuzz run touches no disk.
class MemoryFileIo final : public core::ByteFileIo {
public:
    std::map<std::string, std::vector<uint8_t>> files;

    std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                      std::size_t maxBytes) override {
        auto it = files.find(path.string());
        // A file longer than maxBytes reads as missing, not cut short; one of exactly maxBytes is
        // returned whole.
        if (it == files.end() || it->second.size() > maxBytes)
            return std::nullopt;
        return it->second;
    }
    bool WriteWholeFile(const std::filesystem::path& path,
                        std::span<const uint8_t> bytes) override {
        // Replaces any earlier contents outright; paths match as text, so "a" and "./a" are
        // separate files.
        files[path.string()] = std::vector<uint8_t>(bytes.begin(), bytes.end());
        return true;
    }
};
