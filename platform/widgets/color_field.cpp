/*
 * Lets the user pick saturation and value on a picture drawn for one hue. The picture depends on
 * hue, size and enabled state, so a pick only moves the cross, while a new hue rebuilds it. Mouse
 * picks and hues from the linked bar are reported through OnColorChanged; SetColor changes the
 * same state silently.
 */
#include "platform/widgets/color_field.h"

#include <QPainter>
#include <algorithm>

#include "platform/widgets/hue_bar.h"

namespace plat {

ColorField::ColorField(QWidget* parent) : PickerWidget(parent) {}

void ColorField::SetColor(const QColor& color) {
    const QColor hsv = color.toHsv();
    int hue = hsv.hsvHue();
    const int s = hsv.hsvSaturation();
    const int v = hsv.value();
    // Greys carry no hue: keep the one the field shows.
    if (hue < 0 || s == 0 || v == 0)
        hue = hue_;
    const bool hueChanged = hue != hue_;
    if (!hueChanged && s == saturation_ && v == value_)
        return;
    hue_ = hue;
    saturation_ = s;
    value_ = v;
    if (hueChanged)
        RebuildImage();
    if (bar_)
        bar_->SetHue(hue_);
    update();
}

QColor ColorField::Color() const {
    return QColor::fromHsv(hue_, saturation_, value_);
}

void ColorField::SetHue(int hue, bool report) {
    // Wraps into 0..359 for negative input too: -30 becomes 330, and 360 becomes 0.
    hue = ((hue % 360) + 360) % 360;
    if (hue == hue_)
        return;
    // Stored before the bar is told, so the same hue coming back from it would end at the check
    // above.
    hue_ = hue;
    RebuildImage();
    if (bar_)
        bar_->SetHue(hue_);
    if (report && OnColorChanged)
        OnColorChanged(Color());
}

void ColorField::SetCrossColor(const QColor& color) {
    crossColor_ = color;
    update();
}

void ColorField::LinkHueBar(HueBar* bar) {
    bar_ = bar;
    if (!bar_)
        return;
    bar_->SetHue(hue_);
    bar_->OnHueChanged = [this](int hue) { SetHue(hue, true); };
}

QPoint ColorField::CrossPoint() const {
    const int w = std::max(1, width() - 1);
    const int h = std::max(1, height() - 1);
    // Value runs upwards, so 255 lies at y 0. At width 101 a saturation of 128 gives x = 128 * 100
    // / 255 = 50.
    return QPoint(saturation_ * w / 255, (255 - value_) * h / 255);
}

void ColorField::PickAt(const QPoint& pos) {
    const int w = std::max(1, width() - 1);
    const int h = std::max(1, height() - 1);
    // A position outside the widget counts as the nearest edge.
    const int x = std::clamp(pos.x(), 0, w);
    const int y = std::clamp(pos.y(), 0, h);
    // Adding half the divisor rounds to the nearest step: at width 101, x = 50 gives 12800 / 100 =
    // 128.
    const int s = (x * 255 + w / 2) / w;
    const int v = 255 - (y * 255 + h / 2) / h;
    if (s == saturation_ && v == value_)
        return;
    saturation_ = s;
    value_ = v;
    update();
    if (OnColorChanged)
        OnColorChanged(Color());
}

void ColorField::RebuildImage() {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) {
        image_ = QImage();
        return;
    }
    image_ = QImage(w, h, QImage::Format_RGB32);
    const int dw = std::max(1, w - 1);
    const int dh = std::max(1, h - 1);
    // When disabled, the brightest row drops from 255 to 110.
    const int dim = isEnabled() ? 255 : 110;
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        const int v = (255 - y * 255 / dh) * dim / 255;
        for (int x = 0; x < w; ++x) {
            row[x] = QColor::fromHsv(hue_, x * 255 / dw, v).rgb();
        }
    }
    update();
}

void ColorField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawImage(p);
    if (!isEnabled())
        return;
    const QPoint c = CrossPoint();
    p.setPen(QPen(crossColor_, 1));
    // The arms start two pixels out, which leaves the picked colour visible in the middle.
    p.drawLine(c.x() - 6, c.y(), c.x() - 2, c.y());
    p.drawLine(c.x() + 2, c.y(), c.x() + 6, c.y());
    p.drawLine(c.x(), c.y() - 6, c.x(), c.y() - 2);
    p.drawLine(c.x(), c.y() + 2, c.x(), c.y() + 6);
}

}  // namespace plat
