#pragma once
// Which running program a profile's linked path names. A link made on Windows names a
// Windows path ("C:\Games\Game.exe"); on this system a program shows up with its own
// path, or, for a Wine or Proton game, as the Wine loader with the Windows program in
// its command line.
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Equal ignoring case, one UTF-16 unit at a time with simple case folding (Latin,
// Greek, Cyrillic), as Windows compares file names.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);

// "wine", "wine64", "wine-preloader", "wine64-preloader" (in any folder).
bool IsWineLoader(std::u16string_view exePath);

// The program to match for a process: its executable, or for a Wine loader the first
// command-line argument that names a Windows program (".exe"); empty when a Wine
// process names none.
std::u16string RunningProgram(std::u16string_view exePath, const std::vector<std::u16string>& args);

// Whether a linked path names the running program: the whole paths agree ignoring case,
// or the file names agree when one side is a Windows path and the other a path of this
// system, or when the running program is a bare file name (Wine started as "wine x.exe").
// An empty side never matches.
bool LinkedProgramMatches(std::u16string_view linked, std::u16string_view running);

}  // namespace core
