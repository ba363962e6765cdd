/*
 * Searches the given folders in order for the udev rule, then the data folder, and tells the two
 * cases apart by the installed flag.
 */
#include "platform/hid/udev_rule.h"

#include <system_error>

#include "platform/system/paths.h"

namespace plat {

UdevRule FindUdevRule(const std::vector<std::filesystem::path>& installedDirs,
                      const std::filesystem::path& dataDir) {
    std::error_code ec;
    for (const auto& dir : installedDirs) {
        const auto p = dir / kUdevRuleName;
        // With ec passed, a missing or unreadable folder gives false instead of an exception, and
        // the search goes on.
        if (std::filesystem::is_regular_file(p, ec))
            return {p, true};
    }
    const auto built = dataDir / "udev" / kUdevRuleName;
    if (std::filesystem::is_regular_file(built, ec))
        return {built, false};
    return {};
}

UdevRule FindUdevRule() {
    return FindUdevRule({"/etc/udev/rules.d", HARROW_UDEV_RULES_DIR},
                        ResolvePaths(std::nullopt, std::nullopt).dataDir);
}

}  // namespace plat
