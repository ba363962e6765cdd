/*
 * Works out folders from the environment and from /proc/self/exe, afresh on each call and without
 * creating them. ResolvePaths combines the results: an override wins, otherwise data is located
 * relative to the executable and settings under ConfigHome.
 */
#include "platform/system/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace plat {

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

namespace {
// $VARIABLE when it is absolute, else $HOME/fallback.
std::filesystem::path XdgHome(const char* variable, const char* fallback) {
    const char* xdg = std::getenv(variable);
    // The XDG rules have relative values ignored; an empty value fails this test too, as its first
    // character is the terminator.
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / fallback;
    return std::filesystem::path("/tmp");
}
}  // namespace

std::filesystem::path ConfigHome() {
    return XdgHome("XDG_CONFIG_HOME", ".config");
}

// Unlike XdgHome this has no /tmp fallback, so callers must handle an empty result.
std::optional<std::filesystem::path> StateHome() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg);
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "state";
    return std::nullopt;
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::filesystem::path DefaultSimulatedMemoryFile() {
    return XdgHome("XDG_STATE_HOME", ".local/state") / "harrow800" / "simulated-mouse.bin";
}

AppPaths ResolvePaths(const std::optional<std::filesystem::path>& configOverride,
                      const std::optional<std::filesystem::path>& dataOverride) {
    AppPaths p;
    // For a program in /opt/h/bin, the parent is /opt/h and the data folder
    // /opt/h/share/harrow800.
    p.dataDir =
        dataOverride ? *dataOverride : (ExecutableDir().parent_path() / "share" / "harrow800");
    p.skinDir = p.dataDir / "skins";
    p.configDir = configOverride ? *configOverride : (ConfigHome() / "harrow800" / "config");
    return p;
}

std::filesystem::path JoinRelative(const std::filesystem::path& base, std::string_view relative) {
    std::string rel(relative);
    for (char& c : rel) {
        if (c == '\\')
            c = '/';
    }
    // A leading slash would make rel absolute, and operator/ would then discard base: "\K8\a.ini"
    // has to become "K8/a.ini" first.
    while (!rel.empty() && rel.front() == '/')
        rel.erase(rel.begin());
    return base / rel;
}

}  // namespace plat
