#include "platform/widgets/hue_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace plat {

HueBar::HueBar(QWidget* parent) : PickerWidget(parent) {}

void HueBar::SetHue(int hue) {
    hue = ((hue % 360) + 360) % 360;
    if (hue == hue_)
        return;
    hue_ = hue;
    update();
}

void HueBar::SetArrowColor(const QColor& color) {
    arrowColor_ = color;
    update();
}

void HueBar::SetArrowWidth(int width) {
    arrowWidth_ = std::max(1, width);
    update();
}

int HueBar::Length() const {
    return IsHorizontal() ? width() : height();
}

int HueBar::HueAt(const QPoint& pos) const {
    const int length = Length();
    if (length <= 1)
        return 0;
    const int along = std::clamp(IsHorizontal() ? pos.x() : pos.y(), 0, length - 1);
    return along * 359 / (length - 1);
}

void HueBar::PickAt(const QPoint& pos) {
    const int hue = HueAt(pos);
    if (hue == hue_)
        return;
    hue_ = hue;
    update();
    if (OnHueChanged)
        OnHueChanged(hue_);
}

void HueBar::RebuildImage() {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) {
        image_ = QImage();
        return;
    }
    image_ = QImage(w, h, QImage::Format_RGB32);
    const bool horizontal = IsHorizontal();
    const int length = horizontal ? w : h;
    for (int i = 0; i < length; ++i) {
        const int hue = length > 1 ? i * 359 / (length - 1) : 0;
        QColor c = QColor::fromHsv(hue, 255, isEnabled() ? 255 : 110);
        const QRgb rgb = c.rgb();
        if (horizontal) {
            for (int y = 0; y < h; ++y)
                image_.setPixel(i, y, rgb);
        } else {
            QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(i));
            std::fill(row, row + w, rgb);
        }
    }
    update();
}

void HueBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawImage(p);
    const int length = Length();
    const int at = length > 1 ? hue_ * (length - 1) / 359 : 0;
    const int half = std::max(2, arrowWidth_);
    QPainterPath arrow;
    if (IsHorizontal()) {
        arrow.moveTo(at - half, 0);
        arrow.lineTo(at + half, 0);
        arrow.lineTo(at, half + 1);
        arrow.closeSubpath();
        arrow.moveTo(at - half, height());
        arrow.lineTo(at + half, height());
        arrow.lineTo(at, height() - half - 1);
        arrow.closeSubpath();
    } else {
        arrow.moveTo(0, at - half);
        arrow.lineTo(0, at + half);
        arrow.lineTo(half + 1, at);
        arrow.closeSubpath();
        arrow.moveTo(width(), at - half);
        arrow.lineTo(width(), at + half);
        arrow.lineTo(width() - half - 1, at);
        arrow.closeSubpath();
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(isEnabled() ? arrowColor_ : QColor(0x80, 0x80, 0x80));
    p.drawPath(arrow);
}

}  // namespace plat
