#include "platform/widgets/picker_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace plat {

PickerWidget::PickerWidget(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PickerWidget::DrawImage(QPainter& painter) {
    if (image_.size() != size())
        RebuildImage();
    painter.drawImage(0, 0, image_);
}

void PickerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        PickAt(event->position().toPoint());
}

void PickerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        PickAt(event->position().toPoint());
}

void PickerWidget::resizeEvent(QResizeEvent*) {
    RebuildImage();
}

void PickerWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        RebuildImage();
    QWidget::changeEvent(event);
}

}  // namespace plat
