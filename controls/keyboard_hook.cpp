#include "controls/keyboard_hook.h"
#include "host/process_state.h"

#include <memory>

namespace {
// Who receives the captured keys, and the capture while it is on.
struct KeyboardHookState {
    plat::HookHandler receiver;
    std::unique_ptr<plat::KeyboardCapture> capture;
};
KeyboardHookState& State() {
    return ProcessState::Current().Slot<KeyboardHookState>();
}
}  // namespace

void SetKeyboardHook(bool on) {
    if (on) {
        if (!State().capture) {
            State().capture =
                std::make_unique<plat::KeyboardCapture>([](const plat::HookKeyEvent& e) {
                    return State().receiver && State().receiver(e);
                });
        }
        State().capture->Start();
    } else if (State().capture) {
        State().capture->Stop();
    }
}

void SetKeyboardHookReceiver(plat::HookHandler receiver) {
    State().receiver = std::move(receiver);
}

void ReleaseKeyboardHook() {}
