#pragma once
// Whole-file reads and crash-safe writes: every file the program writes goes to a
// temporary file in the same folder, is flushed to disk and renamed over the old one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  std::size_t maxBytes = 64u << 20);
std::optional<std::string> ReadTextFile(const std::filesystem::path& path,
                                        std::size_t maxBytes = 16u << 20);

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text);

}  // namespace plat
