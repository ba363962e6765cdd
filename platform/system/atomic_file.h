#pragma once
// Whole-file reads and crash-safe writes: every file the program writes goes to a
// temporary file in the same folder, is flushed to disk and renamed over the old one.
// A link is written through when it is ours, in a folder of ours, and points at a regular
// file of ours; anything else that is not a regular file (a device, a pipe, a folder, a
// dangling link, another user's link) is left alone, the write fails and a "not writing"
// warning says why. Written files are never group- or world-writable.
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

// Replaces the file whole (a temporary file flushed and renamed over it); a file that
// already holds exactly these bytes is left as it is.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text);

// Whether name is one of the temporary files a write of `file` makes: "." + file + "." +
// six letters or digits.
bool IsTempNameOf(std::string_view name, std::string_view file);
// Removes what a write cut short by a kill left in dir: regular files of ours with the
// temporary name of one of `files` (the names the caller writes there; other dot-files
// are the user's). Only while no other writer can be at work there. Returns the count.
std::size_t RemoveStaleTempFiles(const std::filesystem::path& dir,
                                 std::span<const std::string> files);

}  // namespace plat
