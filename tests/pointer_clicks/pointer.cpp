/*
 * Drives the real X pointer by running xdotool, so clicks reach the window through the X server
 * like a user's. A control's rectangle becomes a screen point, the pointer moves there, and then
 * the button is clicked; the waits keep events running until the effect shows.
 */
#include "tests/pointer_clicks/pointer.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "platform/ui/event_pump.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace mainwindow {

namespace {

void Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
    p.waitForFinished(10000);
}

}  // namespace

QPoint PagePoint(TSkin* page, const SkinRect& r) {
    // Centre of the rectangle in whole pixels: left 10 and right 21 give 15.
    const QPoint local((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return page->Image->mapToGlobal(local);
}

void MovePointer(const QPoint& screen) {
    Xdotool(
        {QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())});
    // Lets Qt handle move events that have already arrived before a click follows.
    QApplication::processEvents();
}

void ClickHere(int n, int delayMs) {
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(n),
             QStringLiteral("--delay"), QString::number(delayMs), QStringLiteral("1")});
}

void ClickAt(const QPoint& screen, int n, int delayMs) {
    MovePointer(screen);
    ClickHere(n, delayMs);
}

bool WaitFor(const std::function<bool()>& condition, uint32_t timeoutMs) {
    // The X events were sent by another process: a short tick keeps the wait looking.
    QTimer tick;
    tick.start(20);
    return plat::WaitUntil(condition, timeoutMs);
}

bool WaitActive(QWidget& window) {
    return WaitFor([&] { return window.isVisible() && window.isActiveWindow(); }, 5000);
}

}  // namespace mainwindow
