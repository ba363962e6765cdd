// Showing the main window and bringing it to the front. On X11 the window manager is
// asked to activate it; on Wayland activation goes through the compositor's
// xdg-activation, which may decline: the window is then shown and marked urgent.
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include "app/main_window.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "platform/ui/event_pump.h"
#include "skin/skin.h"

namespace {

constexpr int kForegroundWaits = 100;
constexpr uint32_t kForegroundWaitMs = 10;

void BringToForeground(QWidget* w) {
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
    if (QWindow* handle = w->windowHandle())
        handle->requestActivate();
    if (QGuiApplication::platformName() == QLatin1String("wayland") && !w->isActiveWindow())
        QApplication::alert(w);
}

}  // namespace

void TForm1::ShowMainWindow(bool show, bool force) {
    DebugLog(QStringLiteral("[Unit1] ShowMainWindow(%1, %2)").arg(show).arg(force));
    if (!Started || showingMainWindow_ || Config == nullptr || !Config->isEnabled())
        return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(showingMainWindow_);

    if (!show)
        show = isVisible();
    CloseSkinPopups();
    if (!AnyDeviceAvailable(false))
        return;

    bool wasShown = false;
    const int current = registry_ ? registry_->CurrentDevice : 0;
    if (force || !isVisible()) {
        for (int i = 0; i < GetDeviceCount(); ++i) {
            if (TClassDevice* d = GetDevice(i))
                d->WindowShown();
        }
        if (SelectDevice(current, true))
            wasShown = isVisible();
        else
            NextDevice();
    }
    if (show) {
        if (MainSkin != nullptr)
            Flush(MainSkin, true);
        BringToForeground(this);
        update();
        if (!wasShown) {
            // Offscreen and some Wayland compositors never report the window active.
            const bool canActivate = QGuiApplication::platformName() != QLatin1String("offscreen");
            for (int n = 0; canActivate && n < kForegroundWaits && !isActiveWindow(); ++n) {
                plat::WaitUntil([this] { return isActiveWindow(); }, kForegroundWaitMs);
                if (!AnyDeviceAvailable(false))
                    return;
            }
            SelectDevice(registry_ ? registry_->CurrentDevice : 0, false);
        }
    }
    SendTickCount(-1);
}
