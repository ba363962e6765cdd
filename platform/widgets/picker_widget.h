#pragma once
// What the colour field and the hue bar share: a left press picks the value under the
// pointer and a drag keeps picking (outside the widget the value is clamped to its
// edge); the widget's picture is rebuilt when its size or enabled state changes.
#include <QImage>
#include <QWidget>

namespace plat {

class PickerWidget : public QWidget {
public:
    explicit PickerWidget(QWidget* parent = nullptr);

protected:
    // Takes the value under pos (which may lie outside the widget during a drag).
    virtual void PickAt(const QPoint& pos) = 0;
    // Paints image_ for the current size, state and value.
    virtual void RebuildImage() = 0;
    // Draws image_, rebuilt first if the size changed since.
    void DrawImage(QPainter& painter);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    QImage image_;
};

}  // namespace plat
