#pragma once
// A hue strip with an arrow that marks the chosen hue. Horizontal when it is at least as
// wide as high; a press or drag picks the hue under the cursor.
#include <QColor>
#include <functional>

#include "platform/widgets/picker_widget.h"

namespace plat {

class HueBar : public PickerWidget {
public:
    explicit HueBar(QWidget* parent = nullptr);

    // Sets the hue (0..359, wrapped) without reporting it.
    void SetHue(int hue);
    int Hue() const { return hue_; }
    bool IsHorizontal() const { return width() >= height(); }

    void SetArrowColor(const QColor& color);
    QColor ArrowColor() const { return arrowColor_; }
    void SetArrowWidth(int width);
    int ArrowWidth() const { return arrowWidth_; }

    // Called with the new hue after each change made with the mouse.
    std::function<void(int)> OnHueChanged;

    // Hue at a position along the bar (0 at the start, 359 at the end).
    int HueAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void PickAt(const QPoint& pos) override;
    void RebuildImage() override;

private:
    int Length() const;

    int hue_ = 0;
    QColor arrowColor_ = Qt::white;
    int arrowWidth_ = 5;
};

}  // namespace plat
