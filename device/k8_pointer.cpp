// The pointer settings of a profile applied to the session.
#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/system/pointer_settings.h"

void TClassDeviceK8::ApplyPointerSettings(int profile) {
    if (!IsConnected() || !firmwareAccepted)
        return;
    if (profile < 0 || profile >= core::kK8ProfileCount)
        return;
    if (!pointerSettings_)
        return;
    const core::PointerSettings& p = Profile(profile).pointer;
    const bool accelerate = p.acceleration != 0;
    // Each setting is written only when its current value can be read and differs, so an
    // unreadable or equal one is left alone.
    if (auto current = pointerSettings_->Acceleration(); current && *current != accelerate) {
        pointerSettings_->SetAcceleration(accelerate);
    }
    // A speed outside 1 to 20 is skipped and the system keeps its own; the other settings still
    // apply.
    if (p.cursorSpeed >= 1 && p.cursorSpeed <= 20) {
        if (auto current = pointerSettings_->Speed(); current && *current != p.cursorSpeed) {
            pointerSettings_->SetSpeed(p.cursorSpeed);
        }
    }
    // Likewise for times outside 200 to 900; both ends are allowed.
    if (p.doubleClickTime >= 200 && p.doubleClickTime <= 900) {
        auto current = pointerSettings_->DoubleClickTime();
        if (current && *current != p.doubleClickTime) {
            pointerSettings_->SetDoubleClickTime(p.doubleClickTime);
        }
    }
}
