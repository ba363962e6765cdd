#pragma once
// The running harrow800, reached through its session-bus interface.
#include <QDBusConnection>
#include <memory>

#include "cli/ctl_target.h"

// The running program's interface, or null when it is not on the session bus.
std::unique_ptr<CtlTarget> ConnectRunningProgram();
