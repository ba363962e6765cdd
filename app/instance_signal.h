#pragma once
// What a later start hands to the running instance ("show", or "close" for Destroy).
// Needs no window, so it also runs from a terminal without a display.
#include "app/command_line.h"

namespace plat {
class SingleInstance;
}

// instance is the later start's end of the socket (Role::Second).
void SignalRunningInstance(plat::SingleInstance& instance, const CommandLine& commandLine);

// Runs a start that must not open a window: Destroy, or any start without a display.
// Returns the process's exit code.
int RunWithoutWindow(const CommandLine& commandLine, const QString& whyNoDisplay);
