/*
 * Reports when top-level windows appear on an X display, and which process owns them. The
 * constructor opens its own connection and subscribes to the root window; a socket notifier then
 * drains events from the Qt event loop and passes each map with a known pid to OnMap. Callers
 * check Ok() first, since a failed open leaves no notifier.
 */
#include "map_watcher.h"

#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

struct MapWatcher::Impl {
    Display* dpy = nullptr;
    Atom pidAtom = None;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<double()> now;

    // Returns 0 if the window carries no usable pid, and the event is then dropped.
    long long WindowPid(Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long long pid = 0;
        if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr && format == 32 && count == 1)
            pid = static_cast<long long>(*reinterpret_cast<unsigned long*>(data));
        // Xlib can return a buffer even for an empty property, so freeing depends on the pointer,
        // not on count.
        if (data != nullptr)
            XFree(data);
        return pid;
    }
};

MapWatcher::MapWatcher(const QByteArray& display, std::function<double()> now)
    : impl_(std::make_unique<Impl>()) {
    impl_->now = std::move(now);
    impl_->dpy = XOpenDisplay(display.constData());
    if (impl_->dpy == nullptr)
        return;
    Display* dpy = impl_->dpy;
    impl_->pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XFlush(dpy);
    impl_->notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(dpy), QSocketNotifier::Read);
    // Reading a property can pull further events into Xlib's queue, so drain it whole.
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [this] {
        while (XPending(impl_->dpy) > 0) {
            XEvent ev;
            XNextEvent(impl_->dpy, &ev);
            if (ev.type != MapNotify)
                continue;
            // Taken before WindowPid, whose server round trip would otherwise inflate the time.
            const double at = impl_->now();
            const long long pid = impl_->WindowPid(ev.xmap.window);
            if (OnMap && pid > 0)
                OnMap(pid, ev.xmap.override_redirect, at);
        }
    });
}

MapWatcher::~MapWatcher() {
    // The notifier must go before XCloseDisplay closes the descriptor it watches.
    impl_->notifier.reset();
    if (impl_->dpy != nullptr)
        XCloseDisplay(impl_->dpy);
}

bool MapWatcher::Ok() const {
    return impl_->dpy != nullptr;
}

bool MapWatcher::DisplayAnswers(const QByteArray& display) {
    Display* probe = XOpenDisplay(display.constData());
    if (probe != nullptr)
        XCloseDisplay(probe);
    return probe != nullptr;
}
