#pragma once
// The switch of automatic profile switching. SetShellHook(on, remember): with remember
// the wanted state becomes on; the hook is active when on and wanted, inactive when not
// on. So (x, true) sets and stores, (false, false) switches off for a while and
// (true, false) returns to the stored state. The main window registers what follows the
// active state (the watcher); the hook starts inactive and unwanted.
#include <functional>

void SetShellHook(bool on, bool remember);
bool IsShellHookActive();
bool IsShellHookWanted();
// Called with the new active state whenever it changes.
void SetShellHookSink(std::function<void(bool active)> sink);
