#pragma once
// The X server's pointer, driven by xdotool, and waits for what the clicks cause.
#include <QWidget>
#include <functional>

#include "skin/skin_types.h"

class TSkin;

namespace mainwindow {

// Screen point at the centre of a rectangle of a page.
QPoint PagePoint(TSkin* page, const SkinRect& r);
void MovePointer(const QPoint& screen);
// n clicks of the left button without moving the pointer, delayMs apart.
void ClickHere(int n, int delayMs = 150);
void ClickAt(const QPoint& screen, int n = 1, int delayMs = 150);
// Waits with a deadline; events of this process (X input included) end the wait early.
bool WaitFor(const std::function<bool()>& condition, uint32_t timeoutMs = 2000);
bool WaitActive(QWidget& window);

}  // namespace mainwindow
