/*
 * Combines a request and a remembered wish into one active flag, kept in the current ProcessState,
 * and passes its changes to a sink.
 */
#include "host/shell_hook.h"

#include "host/process_state.h"

namespace {

struct ShellHookState {
    bool wanted = false;
    bool active = false;
    std::function<void(bool)> sink;
};

ShellHookState& State() {
    return ProcessState::Current().Slot<ShellHookState>();
}

}  // namespace

void SetShellHook(bool on, bool remember) {
    auto& s = State();
    if (remember)
        s.wanted = on;
    const bool active = on && s.wanted;
    if (active == s.active)
        return;
    // Stored before the sink runs, so IsShellHookActive already answers the new value inside it.
    s.active = active;
    if (s.sink)
        s.sink(active);
}

bool IsShellHookActive() {
    return State().active;
}

bool IsShellHookWanted() {
    return State().wanted;
}

void SetShellHookSink(std::function<void(bool)> sink) {
    State().sink = std::move(sink);
}
