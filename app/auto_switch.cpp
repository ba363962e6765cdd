// Automatic profile switching: when a program linked to a profile starts, that profile
// becomes the mouse's active one. The switch is posted (message 1136) so that it runs
// after the watcher's notification has returned.
#include <QCoreApplication>

#include "app/bus_service.h"
#include "app/main_window.h"
#include "device/device_base.h"
#include "host/instance_messages.h"
#include "host/shell_hook.h"
#include "platform/ui/event_pump.h"

void TForm1::JvShellHook1ShellMessage(const plat::NewProgram& program) {
    // The program's own windows never switch.
    if (!IsShellHookActive() || program.program.size() < 2 ||
        program.pid == QCoreApplication::applicationPid())
        return;
    // A firmware update owns the mouse until it ends.
    if (IsFirmwareUpdating())
        return;
    const std::u16string path = program.program.toStdU16String();
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d == nullptr)
            continue;
        for (int j = 0; j < TClassDevice::kProfileCount; ++j) {
            if (d->FindLinkedProfile(j, path.c_str()) < 0)
                continue;
            DebugLog(QStringLiteral("[Unit1] %1 (pid %2) starts profile %3 of device %4")
                         .arg(program.program)
                         .arg(program.pid)
                         .arg(j)
                         .arg(i));
            if (sessionBus_)
                sessionBus_->ProgramStarted(i, j, program.program);
            plat::PostMessage(MessageTarget(), kMsgSwitchProfile,
                              static_cast<uintptr_t>(j | (i << 8)), GetApplicationHandle());
        }
    }
}

bool TForm1::SwitchProfileMessage(uintptr_t wParam, intptr_t lParam) {
    const int device = static_cast<int>((wParam >> 8) & 0xFF);
    const int profile = static_cast<int>(wParam & 0xFF);
    if (device >= GetDeviceCount() || profile >= TClassDevice::kProfileCount ||
        lParam != GetApplicationHandle())
        return false;
    if (IsFirmwareUpdating())
        return true;
    TClassDevice* d = GetDevice(device);
    if (d == nullptr)
        return false;
    SelectProfile(profile, device);
    d->ApplySettings(false);
    // Writing made the profile the active one, which the selector shows.
    RefreshProfileSelect();
    SendTickCount(device);
    return true;
}

bool TForm1::AnyProfileLinked() const {
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        for (int j = 0; d != nullptr && j < TClassDevice::kProfileCount; ++j) {
            char16_t* path = nullptr;
            d->GetProfileName(j, &path);
            if (path != nullptr && path[0] != u'\0')
                return true;
        }
    }
    return false;
}

// The watcher runs only while the hook is on and some profile names a program: with
// nothing to switch to there is nothing to watch, and no wake-ups.
void TForm1::UpdateProgramWatcher() {
    const bool wanted = IsShellHookActive() && AnyProfileLinked() && !plat::IsTerminating();
    // Made when first wanted: finding out which watcher the session allows opens a display
    // connection, which a start without linked programs does not need.
    if (!services_.windowWatcher && wanted)
        services_.windowWatcher = plat::MakeSessionWindowWatcher();
    plat::WindowWatcher* watcher = services_.windowWatcher.get();
    if (watcher == nullptr || wanted == watcher->Running())
        return;
    if (!wanted) {
        watcher->Stop();
        DebugLog(QStringLiteral("[Unit1] program watcher stopped"));
        return;
    }
    const bool started =
        watcher->Start([this](const plat::NewProgram& p) { JvShellHook1ShellMessage(p); });
    DebugLog(QStringLiteral("[Unit1] program watcher %1: %2")
                 .arg(started ? QStringLiteral("started") : QStringLiteral("cannot start"),
                      watcher->Name()));
}
