// The X server's map events of top-level windows, told by the owning process's _NET_WM_PID.
// Kept apart so that Xlib's macros never meet Qt's headers.
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

class MapWatcher {
public:
    // now() stamps each map event as it is read.
    MapWatcher(const QByteArray& display, std::function<double()> now);
    ~MapWatcher();
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool Ok() const;
    std::function<void(long long pid, bool overrideRedirect, double atMs)> OnMap;

    static bool DisplayAnswers(const QByteArray& display);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
