#pragma once
// A two-axis colour field: saturation across, value up, for the hue it is given. A
// press or drag moves the cross and reports the colour under it; a linked hue bar
// follows the field's colour and feeds its hue back.
#include <QColor>
#include <functional>

#include "platform/widgets/picker_widget.h"

namespace plat {

class HueBar;

class ColorField : public PickerWidget {
public:
    explicit ColorField(QWidget* parent = nullptr);

    // Sets the colour without reporting it; a grey keeps the current hue.
    void SetColor(const QColor& color);
    QColor Color() const;
    void SetHue(int hue, bool report);
    int Hue() const { return hue_; }
    int Saturation() const { return saturation_; }
    int Value() const { return value_; }

    void SetCrossColor(const QColor& color);
    QColor CrossColor() const { return crossColor_; }
    // The bar shows and sets this field's hue.
    void LinkHueBar(HueBar* bar);
    HueBar* LinkedHueBar() const { return bar_; }

    // Called with the new colour after each change made with the mouse or the hue bar.
    std::function<void(const QColor&)> OnColorChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void PickAt(const QPoint& pos) override;
    void RebuildImage() override;

private:
    QPoint CrossPoint() const;

    int hue_ = 0;         // 0..359
    int saturation_ = 0;  // 0..255
    int value_ = 0;       // 0..255
    QColor crossColor_ = Qt::white;
    HueBar* bar_ = nullptr;
};

}  // namespace plat
