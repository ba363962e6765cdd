/*
 * Draws a speech balloon in a tooltip window that takes neither focus nor mouse input. ShowAt
 * stores text and direction, measures the text and places the window by its tail; paintEvent
 * rebuilds the outline from that direction and the window's size, so both rely on the same padding
 * and tail constants.
 */
#include "platform/widgets/balloon_hint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace plat {

namespace {
constexpr int kTail = 10;   // height of the tail
constexpr int kTailX = 14;  // tail position from the balloon's left edge
constexpr int kPadX = 10;
constexpr int kPadY = 6;
constexpr int kRadius = 6;
constexpr int kMaxTextWidth = 420;
}  // namespace

BalloonHint::BalloonHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void BalloonHint::ShowAt(const QPoint& anchor, const QString& text, bool downwards) {
    text_ = text;
    anchor_ = anchor;
    downwards_ = downwards;
    const QFontMetrics fm(font());
    const QRect textBox =
        fm.boundingRect(QRect(0, 0, kMaxTextWidth, 1000), Qt::TextWordWrap, text_);
    // The minimum, 14 + 10 + 6 = 30, keeps the tail's base, x 14 to 24, clear of the right rounded
    // corner; a text 5 pixels wide would give only 25.
    const int w = std::max(textBox.width() + 2 * kPadX, kTailX + kTail + kRadius);
    const int h = textBox.height() + 2 * kPadY + kTail;
    resize(w, h);
    // The tail's tip sits on the anchor.
    move(downwards ? QPoint(anchor.x() - kTailX, anchor.y())
                   : QPoint(anchor.x() - kTailX, anchor.y() - h));
    show();
    raise();
    // A balloon already visible at this size would otherwise keep showing its old text.
    update();
}

void BalloonHint::Cancel() {
    hide();
}

void BalloonHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = downwards_ ? QRectF(0.5, kTail + 0.5, width() - 1, height() - kTail - 1)
                                   : QRectF(0.5, 0.5, width() - 1, height() - kTail - 1);
    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    QPainterPath tail;
    if (downwards_) {
        tail.moveTo(kTailX, 0.5);
        // One pixel inside the body, so that the union has a single outline with no line across
        // the tail's base.
        tail.lineTo(kTailX, body.top() + 1);
        tail.lineTo(kTailX + kTail, body.top() + 1);
    } else {
        tail.moveTo(kTailX, height() - 0.5);
        tail.lineTo(kTailX, body.bottom() - 1);
        tail.lineTo(kTailX + kTail, body.bottom() - 1);
    }
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(QColor(0x32, 0x32, 0x32, 240));
    p.drawPath(path);
    p.setPen(QColor(0xE6, 0xE6, 0xE6));
    p.drawText(body.adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::TextWordWrap | Qt::AlignLeft,
               text_);
}

}  // namespace plat
