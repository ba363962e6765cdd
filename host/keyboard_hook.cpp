#include "host/keyboard_hook.h"

#include <memory>

namespace {
plat::HookHandler g_receiver;
std::unique_ptr<plat::KeyboardCapture> g_capture;
}  // namespace

void SetKeyboardHook(bool on) {
    if (on) {
        if (!g_capture) {
            g_capture = std::make_unique<plat::KeyboardCapture>(
                [](const plat::HookKeyEvent& e) { return g_receiver && g_receiver(e); });
        }
        g_capture->Start();
    } else if (g_capture) {
        g_capture->Stop();
    }
}

void SetKeyboardHookReceiver(plat::HookHandler receiver) {
    g_receiver = std::move(receiver);
}

void ReleaseKeyboardHook() {}
