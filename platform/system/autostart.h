#pragma once
// "Start with the desktop": the XDG autostart entry that starts the program in the tray
// when the user logs in.
#include <filesystem>
#include <optional>
#include <string>

namespace plat {

// $XDG_CONFIG_HOME/autostart/harrow800.desktop (~/.config when unset or relative).
std::filesystem::path AutostartEntryPath();

// True when the entry exists and the desktop has not switched it off (Hidden=true, or
// GNOME's X-GNOME-Autostart-enabled=false).
bool AutostartEnabled(const std::filesystem::path& entry);

// The entry's text: starts executable with the word Hide. Empty when the path cannot be
// written into an Exec line (a control character in it).
std::optional<std::string> AutostartEntryText(const std::filesystem::path& executable);

// Writes (crash-safe, creating the folder) or removes the entry. False when that failed;
// the entry is then as it was.
bool SetAutostart(const std::filesystem::path& entry, bool enable,
                  const std::filesystem::path& executable);

}  // namespace plat
