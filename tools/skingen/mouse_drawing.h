#pragma once
// Top view of the K8 mouse with its eight buttons, used by the assignment page and by
// the device picture of the main window.
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <array>

namespace skingen {

// The number the assignment page shows for buttons 1..8.
inline constexpr std::array<int, 8> kButtonOrder = {1, 2, 3, 5, 4, 6, 7, 8};

// Where the number badge of button n (0..7) sits for a mouse drawn into box.
std::array<QPointF, 8> MouseBadgeCentres(QRectF box);
// Draws the mouse; with numbers, a badge with the order number on every button.
void DrawMouse(QPainter& p, QRectF box, bool numbers);

}  // namespace skingen
