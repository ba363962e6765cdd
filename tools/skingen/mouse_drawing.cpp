/*
 * Draws a top view of a mouse from vector shapes that scale with the box they are given. FrameOf
 * places the shell inside the box and Frame::at turns fractions of the shell into points, so
 * DrawMouse and MouseBadgeCentres agree on positions as long as they get the same box. Painting
 * runs from back to front: side buttons, shell, dividing lines, wheel, top and palm buttons, light
 * strip and finally the optional number badges.
 */
#include "tools/skingen/mouse_drawing.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

#include "tools/skingen/palette.h"

namespace skingen {
namespace {

// The shell fills the middle of the box; side buttons stick out on the left.
struct Frame {
    QRectF shell;
    // Maps 0, 0 to the top left and 1, 1 to the bottom right of the shell's bounding rectangle.
    QPointF at(double fx, double fy) const {
        return QPointF(shell.left() + fx * shell.width(), shell.top() + fy * shell.height());
    }
};

// The narrower of two limits sets the width, so the shell fits boxes of different proportions. A
// box of 168 x 320 gives h = 300.8, and w = 124.3 from the box because 0.56 * h would be 168.4.
// The shift of 4% to the right makes room for the side buttons.
Frame FrameOf(QRectF box) {
    double h = box.height() * 0.94;
    double w = std::min(box.width() * 0.74, h * 0.56);
    return Frame{
        QRectF(box.center().x() - w / 2 + box.width() * 0.04, box.center().y() - h / 2, w, h)};
}

// Runs from the top centre down the left side and back up the right to its starting point, so the
// outline is closed and can be filled.
QPainterPath ShellPath(const Frame& f) {
    QPainterPath s;
    s.moveTo(f.at(0.5, 0.0));
    s.cubicTo(f.at(0.16, 0.0), f.at(0.02, 0.14), f.at(0.02, 0.36));
    s.lineTo(f.at(0.0, 0.66));
    s.cubicTo(f.at(0.0, 0.9), f.at(0.22, 1.0), f.at(0.5, 1.0));
    s.cubicTo(f.at(0.78, 1.0), f.at(1.0, 0.9), f.at(1.0, 0.66));
    s.lineTo(f.at(0.98, 0.36));
    s.cubicTo(f.at(0.98, 0.14), f.at(0.84, 0.0), f.at(0.5, 0.0));
    return s;
}

}  // namespace

std::array<QPointF, 8> MouseBadgeCentres(QRectF box) {
    Frame f = FrameOf(box);
    // The side button badges sit left of the shell, so their x is taken from here and just their y
    // from the shell fractions.
    double out = f.shell.left() - box.width() * 0.02;
    return {f.at(0.26, 0.17),                 // 1 left button
            f.at(0.74, 0.17),                 // 2 right button
            f.at(0.5, 0.08),                  // 3 wheel (badge above the wheel)
            QPointF(out, f.at(0, 0.42).y()),  // 4 forward side button
            QPointF(out, f.at(0, 0.56).y()),  // 5 back side button
            f.at(0.5, 0.39),                  // 6 upper top button
            f.at(0.5, 0.5),                   // 7 lower top button
            f.at(0.5, 0.84)};                 // 8 palm button
}

void DrawMouse(QPainter& p, QRectF box, bool numbers) {
    // Paired with the restore at the end, so the caller gets its pen, brush, font and render hints
    // back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    Frame f = FrameOf(box);
    QPainterPath shell = ShellPath(f);
    // Strokes grow with the shell but keep a minimum: a shell 180 wide gives 2, one 90 wide stays
    // at 1.5.
    const double line = std::max(1.5, f.shell.width() / 90.0);

    // Side buttons first: they sit under the shell's left edge.
    for (double fy : {0.42, 0.56}) {
        QRectF b(f.shell.left() - f.shell.width() * 0.05,
                 f.at(0, fy).y() - f.shell.height() * 0.055, f.shell.width() * 0.12,
                 f.shell.height() * 0.11);
        p.setPen(QPen(pal::Text, line));
        p.setBrush(QColor(0x3A, 0x3A, 0x40));
        p.drawRoundedRect(b, b.width() * 0.4, b.width() * 0.4);
    }

    QLinearGradient g(f.shell.topLeft(), f.shell.bottomLeft());
    g.setColorAt(0, QColor(0x4A, 0x4A, 0x52));
    g.setColorAt(0.45, QColor(0x34, 0x34, 0x3A));
    g.setColorAt(1, QColor(0x22, 0x22, 0x27));
    p.setPen(QPen(pal::Text, line * 1.3));
    p.setBrush(g);
    p.drawPath(shell);

    // Button split: the two main buttons end in a gentle arc over the palm.
    p.setPen(QPen(QColor(0x8A, 0x8A, 0x90), line));
    // The brush still holds the shell gradient, which would otherwise fill the area between the
    // open arc and its chord.
    p.setBrush(Qt::NoBrush);
    QPainterPath split;
    split.moveTo(f.at(0.02, 0.33));
    split.cubicTo(f.at(0.3, 0.37), f.at(0.7, 0.37), f.at(0.98, 0.33));
    p.drawPath(split);
    // The two lines leave a gap from 0.13 to 0.26 for the wheel, which spans 0.12 to 0.27 and
    // covers their inner ends.
    p.drawLine(f.at(0.5, 0.0), f.at(0.5, 0.13));
    p.drawLine(f.at(0.5, 0.26), f.at(0.5, 0.35));

    // Wheel.
    QRectF wheel(f.at(0.43, 0.12), f.at(0.57, 0.27));
    QLinearGradient wg(wheel.topLeft(), wheel.bottomLeft());
    wg.setColorAt(0, QColor(0x9A, 0x9A, 0xA0));
    wg.setColorAt(0.5, QColor(0x60, 0x60, 0x66));
    wg.setColorAt(1, QColor(0x3A, 0x3A, 0x40));
    p.setPen(QPen(pal::Text, line));
    p.setBrush(wg);
    p.drawRoundedRect(wheel, wheel.width() / 2, wheel.width() / 2);
    p.setPen(QPen(QColor(0x2A, 0x2A, 0x2E), line * 0.7));
    // Five grooves split the wheel into six equal parts, with none on its rounded ends.
    for (int i = 1; i < 6; ++i) {
        double y = wheel.top() + wheel.height() * i / 6.0;
        p.drawLine(QPointF(wheel.left() + 2, y), QPointF(wheel.right() - 2, y));
    }

    // Two buttons behind the wheel and the palm button.
    p.setPen(QPen(pal::Text, line));
    p.setBrush(QColor(0x2A, 0x2A, 0x30));
    p.drawRoundedRect(QRectF(f.at(0.42, 0.355), f.at(0.58, 0.425)), 4, 4);
    p.drawRoundedRect(QRectF(f.at(0.42, 0.465), f.at(0.58, 0.535)), 4, 4);
    p.drawRoundedRect(QRectF(f.at(0.38, 0.8), f.at(0.62, 0.88)), 5, 5);

    // LED strip along the palm: dark, so the light colours show through.
    QPainterPath strip;
    strip.moveTo(f.at(0.3, 0.6));
    strip.lineTo(f.at(0.5, 0.7));
    strip.lineTo(f.at(0.7, 0.6));
    p.setPen(
        QPen(QColor(0x60, 0x60, 0x66), line * 5.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(strip);
    // The second, narrower stroke leaves a grey rim of (5.2 - 3.4) / 2 = 0.9 line widths on each
    // side.
    p.setPen(QPen(pal::Led, line * 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(strip);

    if (numbers) {
        auto centres = MouseBadgeCentres(box);
        // A box 168 wide gives a radius of 9.24; below a width of about 145 the minimum of 8
        // applies.
        double r = std::max(8.0, box.width() * 0.055);
        QFont font("Arial");
        font.setBold(true);
        font.setPixelSize(static_cast<int>(r * 1.25));
        p.setFont(font);
        for (int n = 0; n < 8; ++n) {
            QRectF b(centres[n].x() - r, centres[n].y() - r, 2 * r, 2 * r);
            p.setPen(QPen(pal::Text, 1.2));
            p.setBrush(QColor(0x18, 0x18, 0x1A));
            p.drawEllipse(b);
            p.setPen(pal::White);
            // The label is the order number and not n + 1: index 3 shows 5 and index 4 shows 4.
            p.drawText(b, Qt::AlignCenter, QString::number(kButtonOrder[n]));
        }
    }
    p.restore();
}

}  // namespace skingen
