#pragma once
// Where the udev rule that opens the mouse to the seat's user is, for the message shown
// when a node exists but cannot be opened.
#include <QString>
#include <filesystem>
#include <vector>

namespace plat {

inline constexpr char kUdevRuleName[] = "70-harrow800.rules";

struct UdevRule {
    std::filesystem::path path;
    bool installed = false;  // in a folder udev reads; else the build's copy (or nothing)
};

// The first of installedDirs that holds the rule, else the copy in dataDir/udev that a
// build tree carries. path is empty when neither exists.
UdevRule FindUdevRule(const std::vector<std::filesystem::path>& installedDirs,
                      const std::filesystem::path& dataDir);

// The same for this program: /etc/udev/rules.d, the folder the install puts the rule
// in, and the data folder beside the executable.
UdevRule FindUdevRule();

}  // namespace plat
