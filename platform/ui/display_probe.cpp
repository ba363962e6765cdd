/*
 * Decides from the environment which windowing system applies, and tests it as far as needed. An
 * explicit QT_QPA_PLATFORM comes first, then WAYLAND_DISPLAY, then DISPLAY. Only the X11 path
 * really opens a connection; for Wayland a set variable is enough.
 */
#include "platform/ui/display_probe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace plat {

namespace {

// An unset variable and an empty one look the same to the callers. The view points into the
// environment, so it must not be kept across a change of that variable.
std::string_view Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string_view(v) : std::string_view();
}

std::optional<QString> ProbeX11() {
    const std::string_view display = Env("DISPLAY");
    if (display.empty())
        return QStringLiteral("no display (DISPLAY is not set)");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error state has to be asked for;
    // that object must be released with xcb_disconnect too.
    const bool ok = c != nullptr && xcb_connection_has_error(c) == 0;
    if (c != nullptr)
        xcb_disconnect(c);
    if (!ok)
        return QStringLiteral("cannot connect to the X display %1")
            .arg(QString::fromLocal8Bit(display.data(), static_cast<qsizetype>(display.size())));
    return std::nullopt;
}

}  // namespace

std::optional<QString> NoDisplayReason() {
    const std::string_view platform = Env("QT_QPA_PLATFORM");
    // Only the start is compared, because the value can carry more after the name, as in
    // "wayland-egl".
    if (platform.starts_with("xcb"))
        return ProbeX11();
    if (platform.starts_with("wayland")) {
        if (Env("WAYLAND_DISPLAY").empty())
            return QStringLiteral("no Wayland display (WAYLAND_DISPLAY is not set)");
        return std::nullopt;
    }
    if (!platform.empty())
        return std::nullopt;  // offscreen, vnc, ...: Qt's own business
    if (!Env("WAYLAND_DISPLAY").empty())
        return std::nullopt;
    if (Env("DISPLAY").empty())
        return QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    return ProbeX11();
}

}  // namespace plat
