#pragma once
// The program's command line: the five words a running instance understands ("Destroy",
// "DestroyDelete", "Hide", "Demo", "Beta"; whole and case-sensitive) and the options of
// this build. Unknown arguments are ignored.
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

struct CommandLine {
    bool destroy = false;
    bool destroyDelete = false;  // only meaningful together with destroy
    bool hide = false;
    bool demo = false;
    bool beta = false;

    bool simulate = false;
    std::optional<QString> hidSocket;
    // Where the simulated mouse keeps its memory; unset: the user's state folder.
    std::optional<std::filesystem::path> simMemory;
    std::optional<std::filesystem::path> configDir;
    std::optional<std::filesystem::path> dataDir;
    bool help = false;
    bool version = false;

    // An option without its value or with an empty one: the message for the user.
    QString error;
};

// args without the program name.
CommandLine ParseCommandLine(const QStringList& args);
// The --help text, from the same table as the manual page.
QString CommandLineHelp();
QString VersionText();
