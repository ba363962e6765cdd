#pragma once
// The list of control names each skin page must carry and the shared files the skin
// folder must hold (required_names.txt), read by the generator and by the tests.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skingen {

struct RequiredNames {
    // Page INI file (relative to the skin folder, '/' separated) -> control names.
    std::map<std::string, std::vector<std::string>> pages;
    std::vector<std::string> skinFiles;  // relative to the skin folder
    std::vector<std::string> dataFiles;  // relative to the data folder
};

// Lines: "[section]", names, "#" comments, blank lines. Fails on a name outside a section.
std::optional<RequiredNames> ParseRequiredNames(std::string_view text, std::string* error);

}  // namespace skingen
