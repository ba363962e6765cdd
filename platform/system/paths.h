#pragma once
// Where the program finds its data (skins, icons, firmware) and keeps the user's settings.
#include <filesystem>
#include <optional>

namespace plat {

struct AppPaths {
    std::filesystem::path dataDir;    // holds skins/, firmware/, Icon.ico, IconUnplug.ico
    std::filesystem::path skinDir;    // dataDir / "skins"
    std::filesystem::path configDir;  // the user's settings folder
};

// Data: the override, else share/harrow800 beside the executable's bin folder (the same
// layout in the build tree and in an install). Config: the override, else
// $XDG_CONFIG_HOME/harrow800/config (~/.config when XDG_CONFIG_HOME is unset or relative).
AppPaths ResolvePaths(const std::optional<std::filesystem::path>& configOverride,
                      const std::optional<std::filesystem::path>& dataOverride);

std::filesystem::path ExecutableDir();
// The running program's file; empty when /proc does not say.
std::filesystem::path ExecutablePath();

// $XDG_CONFIG_HOME, or ~/.config when that is unset or relative.
std::filesystem::path ConfigHome();

// $XDG_STATE_HOME, or ~/.local/state when that is unset or relative; nothing without an
// absolute home folder.
std::optional<std::filesystem::path> StateHome();

// Memory of the simulated mouse between runs: $XDG_STATE_HOME/harrow800/simulated-mouse.bin
// (~/.local/state when XDG_STATE_HOME is unset or relative).
std::filesystem::path DefaultSimulatedMemoryFile();

// Joins a relative name written with backslashes ("K8\skin_dpi.ini") onto a folder.
std::filesystem::path JoinRelative(const std::filesystem::path& base, std::string_view relative);

}  // namespace plat
