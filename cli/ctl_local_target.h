#pragma once
// harrow800ctl opening the mouse itself, with the device code the program uses, when the
// program is not running: it holds the program's single-instance lock meanwhile, so a
// window started then is refused with a message and the profile files have one writer.
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/ctl_target.h"

struct LocalOptions {
    bool simulate = false;
    std::optional<QString> hidSocket;
    std::optional<std::filesystem::path> simMemory;
    std::optional<std::filesystem::path> configDir;
    std::optional<std::filesystem::path> dataDir;
};

// The mouse, opened and read; null with the reason in failure when it cannot be.
std::unique_ptr<CtlTarget> OpenMouseHere(const LocalOptions& options, CtlResult* failure);
