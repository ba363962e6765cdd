#pragma once
// What /proc says about a process, taken apart without touching the system: the target
// of its exe link and its cmdline file.
#include <QByteArray>
#include <functional>
#include <string>
#include <vector>

namespace plat {

// The executable's path from the exe link's target, without the " (deleted)" the kernel
// adds when the file was replaced (a game updated while it runs is still that game).
QByteArray ExeLinkPath(QByteArray target);

// The arguments of a cmdline file (NULs between them, empty ones left out), decoded as
// the system's file names are.
std::vector<std::u16string> CommandLineArguments(const QByteArray& cmdline);

// The program profiles are matched against: the executable, or for a Wine loader the
// Windows program in its command line. The cmdline is read only for a Wine loader.
std::u16string ProgramOfProcessFiles(const QByteArray& exeTarget,
                                     const std::function<QByteArray()>& readCmdline);

}  // namespace plat
