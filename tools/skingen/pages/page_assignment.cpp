// Assignment page: the mouse in the middle with a numbered badge on each button, and the
// eight assignment buttons in two columns, ordered by their numbers.
#include "tools/skingen/mouse_drawing.h"
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

Page AssignmentPage() {
    const QRectF mouseBox(272, 52, 168, 320);
    const QRect left(16, 52, 248, 320), right(448, 52, 248, 320);
    Page p = DevicePage("K8/skin_assignment.ini", 116, [=](QPainter& g) {
        DrawCard(g, left);
        DrawCard(g, right);
        DrawMouse(g, mouseBox, false);
    });
    p.Add("Key FN PageSel", QRect(24, 380, 160, 30), Look::Switch)
        .Text(116, 12, pal::White, -1)
        .Hidden();

    const std::array<QPointF, 8> badges = MouseBadgeCentres(mouseBox);
    // The badges on the mouse come before the buttons so that a button's partner look
    // is what a full repaint leaves.
    for (int n = 0; n < 8; ++n) {
        QRect b(static_cast<int>(badges[n].x()) - 11, static_cast<int>(badges[n].y()) - 11, 22, 22);
        p.Add("ExtBtn" + std::to_string(n + 1), b, Look::Badge)
            .Literal(QString::number(kButtonOrder[n]), 10, pal::White, 0);
    }
    // Sample functions by their language rows, so that each language's sheet shows its own:
    // left, right and middle click, browser forward and backward, DPI up and down, profile cycle.
    const int samples[8] = {13, 14, 15, 21, 20, 31, 32, 73};
    for (int n = 0; n < 8; ++n) {
        const int order = kButtonOrder[n];  // 1..8
        const bool onLeft = order <= 4;
        const int y = 72 + ((order - 1) % 4) * 76;
        QRect badge = onLeft ? QRect(28, y + 2, 32, 32) : QRect(652, y + 2, 32, 32);
        QRect button = onLeft ? QRect(64, y, 200, 36) : QRect(448, y, 200, 36);
        const std::string num = "Btn" + std::to_string(n + 1);
        p.Add(num + "-Num", badge, Look::Badge).Literal(QString::number(order), 10, pal::White, 0);
        p.Add(num, button, Look::Button).Text(samples[n], 11, pal::White, 0);
    }
    p.Add("Device ComboKey Caption", QRect(196, 380, 320, 30), Look::Switch)
        .Text(289, 12, pal::Text, -1);
    return p;
}

}  // namespace skingen
