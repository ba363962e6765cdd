/*
 * Keeps one host pointer, which it does not own, in a slot of the current ProcessState, so a fresh
 * state starts without a host, and sends ShowProfileManager calls through it.
 */
#include "host/profile_manager_host.h"

#include "host/process_state.h"

namespace {
struct ProfileManagerHostState {
    ProfileManagerHost* host = nullptr;
};
ProfileManagerHostState& State() {
    return ProcessState::Current().Slot<ProfileManagerHostState>();
}
}  // namespace

void SetProfileManagerHost(ProfileManagerHost* host) {
    State().host = host;
}

ProfileManagerHost* GetProfileManagerHost() {
    return State().host;
}

int ShowProfileManager(int mode, const QRect& rect) {
    ProfileManagerHost* host = State().host;
    return host != nullptr ? host->ShowProfileManager(mode, rect) : -1;
}
