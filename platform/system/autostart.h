#pragma once
// "Start with the desktop": the XDG autostart entry that starts the program in the tray
// when the user logs in.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// $XDG_CONFIG_HOME/autostart/harrow800.desktop (~/.config when unset or relative).
std::filesystem::path AutostartEntryPath();

// True when the entry exists and the desktop has not switched it off (Hidden=true, or
// GNOME's X-GNOME-Autostart-enabled=false).
bool AutostartEnabled(const std::filesystem::path& entry);

// The entry's text: starts executable with the arguments (the options that choose where
// the settings live) and the word Hide. Empty when the path or an argument cannot be
// written into an Exec line (a control character in it).
std::optional<std::string> AutostartEntryText(const std::filesystem::path& executable,
                                              const std::vector<std::string>& arguments = {});

// Writes (crash-safe, creating the folder) or removes the entry. False when that failed;
// the entry is then as it was.
bool SetAutostart(const std::filesystem::path& entry, bool enable,
                  const std::filesystem::path& executable,
                  const std::vector<std::string>& arguments = {});

}  // namespace plat
