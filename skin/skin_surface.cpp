#include "skin/skin_surface.h"

#include <QMouseEvent>
#include <QPainter>

#include "skin/skin.h"

TSkinSurface::TSkinSurface(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TSkinSurface::~TSkinSurface() {
    if (page_ != nullptr && page_->Image == this)
        page_->Image = nullptr;
}

void TSkinSurface::TakePicture(const Bitmap24& work, const SkinRect& rect,
                               std::optional<TColorRef> transparent) {
    if (work.IsEmpty())
        return;
    const QImage::Format format =
        transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    SkinRect r = rect;
    if (picture_.isNull() || picture_.width() != work.Width() ||
        picture_.height() != work.Height() || picture_.format() != format) {
        picture_ = QImage(work.Width(), work.Height(), format);
        r = work.Bounds();
        if (transparent)
            setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    r = r.Intersected(work.Bounds());
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* src = work.Row(y) + r.left * 3;
        auto* dst = reinterpret_cast<QRgb*>(picture_.scanLine(y)) + r.left;
        for (int x = r.left; x < r.right; ++x, src += 3, ++dst) {
            const TColorRef c = MakeRgb(src[2], src[1], src[0]);
            *dst = (transparent && c == *transparent) ? 0u : qRgb(src[2], src[1], src[0]);
        }
    }
    if (size() != picture_.size())
        resize(picture_.size());
    if (!r.IsEmpty())
        update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void TSkinSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (picture_.isNull())
        return;
    const QRect r = event->rect();
    if (picture_.hasAlphaChannel())
        p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft(), picture_, r);
}

void TSkinSurface::Forward(QMouseEvent* event) {
    if (page_ == nullptr)
        return;
    const QPoint pos = event->position().toPoint();
    MouseEvent(page_, pos.x(), pos.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void TSkinSurface::mousePressEvent(QMouseEvent* event) {
    Forward(event);
}
void TSkinSurface::mouseMoveEvent(QMouseEvent* event) {
    Forward(event);
}
void TSkinSurface::mouseReleaseEvent(QMouseEvent* event) {
    Forward(event);
}
void TSkinSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    Forward(event);
}

void TSkinSurface::leaveEvent(QEvent* event) {
    // The page's leave timer decides; make sure it runs.
    if (page_ != nullptr)
        skin_detail::RestartLeaveTimer(page_);
    QWidget::leaveEvent(event);
}
