// Message 1138: a mouse button asks this PC to launch a program or to type a text into
// the window that has the keyboard focus.
#include "app/main_window.h"
#include "app/tray_state.h"
#include "device/device_base.h"
#include "device/device_registry.h"

namespace {
// A null lookup becomes an empty string, which the caller treats as nothing to do.
QString FromUtf16(const char16_t* text) {
    return text != nullptr ? QString::fromUtf16(text) : QString();
}
}  // namespace

// The result tells whether the message was accepted, not whether the action worked. It is false
// when decoding fails or the device index yields no device; an empty text or path and a failed
// launch still give true, the failure being logged.
bool TForm1::ButtonActionMessage(uintptr_t wParam, intptr_t lParam) {
    const auto request =
        DecodeButtonActionMessage(wParam, lParam, GetApplicationHandle(), GetDeviceCount());
    if (!request)
        return false;
    TClassDevice* d = GetDevice(request->deviceIndex);
    if (d == nullptr)
        return false;
    // Both lookups below use activeProfile, not the shownProfile that the window's selector works
    // with.
    const int profile = d->activeProfile;
    if (request->sendString) {
        const QString text = FromUtf16(d->GetSendText(request->button, nullptr, profile));
        if (text.isEmpty())
            return true;
        // A missing service and a failed call end in the same log line.
        if (!services_.textTyper || !services_.textTyper->TypeText(text))
            DebugLog(QStringLiteral("[Unit1] button %1: the text could not be typed into the "
                                    "focused window (see the lines above)")
                         .arg(request->button));
    } else {
        const QString path = FromUtf16(d->GetLaunchPath(request->button, nullptr, profile));
        if (path.isEmpty())
            return true;
        if (!services_.shellOpener || !services_.shellOpener->Open(path))
            DebugLog(
                QStringLiteral("[Unit1] button %1: cannot open %2").arg(request->button).arg(path));
    }
    return true;
}
