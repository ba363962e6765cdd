// Device changes: the rescan after the controller reports arrivals or removals.
#include <QTimer>

#include "app/Unit1.h"
#include "app/device_support.h"

void TForm1::HidCtrlDeviceChange() {
    if (!Started)
        return;
#ifdef HARROW_HAVE_DEVICES
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (auto* d = GetDevice(i))
            d->PollConnection();
    }
#endif
    DebugLog(QStringLiteral("[Unit1] 5555"));
}

void TForm1::TimerDevChangeTimer() {
    TimerDevChange->stop();
    HidCtrlDeviceChange();
}
