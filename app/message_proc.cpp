// The main window's message procedure: the commands of a second start, the skin's
// window-moved notice and device changes.
#include <QTimer>

#include "app/main_window.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "host/instance_messages.h"

namespace {
// A message whose lParam differs from MessageGuard fails this test, and the branches that ask for
// it then answer false without acting.
bool Guarded(intptr_t lParam) {
    return lParam == static_cast<intptr_t>(MessageGuard);
}
}  // namespace

// Reached through receiver_, which MessageTarget() hands out. True means the message was acted on;
// a refused or unknown one gives false.
bool TForm1::WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case kMsgClose:
            // Never in the middle of a firmware update (the second start was told so).
            if (IsFirmwareUpdating())
                return false;
            if (Guarded(lParam) && (wParam == PlainCommandCode || wParam == DeleteCommandCode)) {
                // Set before ExitClick() so the choice is in place when the exit begins; a plain
                // close also clears an earlier delete request.
                DeleteSettingsOnExit = wParam == DeleteCommandCode;
                ExitClick();
                return true;
            }
            return false;
        case kMsgShow:
            // A show command that arrives before start-up has finished is refused, not queued.
            if (Guarded(lParam) && wParam == PlainCommandCode && Started && Constructed) {
                ShowMainWindow(true, false);
                return true;
            }
            return false;
        case kMsgWindowMoved:
            if (Guarded(lParam) && wParam == PlainCommandCode) {
                for (int i = 0; i < GetDeviceCount(); ++i) {
                    if (auto* d = GetDevice(i))
                        d->WindowMoved();
                }
                return true;
            }
            return false;
        case kMsgSwitchProfile:
            return SwitchProfileMessage(wParam, lParam);
        case kMsgButtonAction:
            return ButtonActionMessage(wParam, lParam);
        case kMsgDeviceChange:
            // Restarting the countdown on each notice lets a burst of device changes settle before
            // the timer fires.
            TimerDevChange->stop();
            TimerDevChange->start();
            return true;
        default:
            return false;
    }
}

plat::MessageReceiver* TForm1::MessageTarget() {
    return &receiver_;
}
