/*
 * Shows a page's picture and turns mouse events into page calls. For an opaque page TakePicture
 * only remembers the work bitmap's address and asks for a repaint, and paintEvent later reads the
 * pixels from there; with a transparent colour it copies them into picture_ with alpha. The work
 * bitmap must therefore stay alive while source_ is set, and SetPage takes a copy before it lets
 * go of the old page. Show, hide and leave events drive the page's unpacking, release and leave
 * timer.
 */
#include "skin/skin_surface.h"

#include <QMouseEvent>
#include <QPainter>

#include "skin/language_notice.h"
#include "skin/skin.h"

TSkinSurface::TSkinSurface(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TSkinSurface::~TSkinSurface() {
    source_ = nullptr;
    if (page_ != nullptr && page_->Image == this)
        page_->Image = nullptr;
}

void TSkinSurface::SetPage(TSkin* page) {
    if (page != page_)
        KeepOwnCopy();
    page_ = page;
}

void TSkinSurface::KeepOwnCopy() {
    if (source_ == nullptr)
        return;
    // Picture() is only a view of the work bitmap here; converting it to another format makes
    // pixels this surface owns.
    picture_ = Picture().convertToFormat(QImage::Format_RGB32);
    source_ = nullptr;
}

QImage TSkinSurface::Picture() const {
    if (source_ == nullptr || source_->IsEmpty())
        return picture_;
    return QImage(source_->Row(0), source_->Width(), source_->Height(), source_->Stride(),
                  QImage::Format_BGR888);
}

void TSkinSurface::TakePicture(const Bitmap24& work, const SkinRect& rect,
                               std::optional<TColorRef> transparent) {
    if (work.IsEmpty())
        return;
    SkinRect r = rect;
    if (!transparent) {
        // A new bitmap or size repaints the whole: when 200 x 100 becomes 200 x 120, a 10 x 10
        // rect is widened to 200 x 120.
        if (source_ != &work || pictureSize_ != QSize(work.Width(), work.Height())) {
            r = work.Bounds();
            source_ = &work;
            setAttribute(Qt::WA_OpaquePaintEvent, true);
        }
        picture_ = QImage();
        // Remember the size so a later size change of the work bitmap repaints it whole.
        pictureSize_ = QSize(work.Width(), work.Height());
    } else {
        source_ = nullptr;
        const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
        // A new QImage starts with undefined pixels, so the whole bitmap is copied, not just rect.
        if (picture_.isNull() || picture_.width() != work.Width() ||
            picture_.height() != work.Height() || picture_.format() != format) {
            picture_ = QImage(work.Width(), work.Height(), format);
            r = work.Bounds();
            setAttribute(Qt::WA_OpaquePaintEvent, false);
        }
        r = r.Intersected(work.Bounds());
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* src = work.Row(y) + r.left * 3;
            auto* dst = reinterpret_cast<QRgb*>(picture_.scanLine(y)) + r.left;
            for (int x = r.left; x < r.right; ++x, src += 3, ++dst) {
                const TColorRef c = MakeRgb(src[2], src[1], src[0]);
                *dst = c == *transparent ? 0u : qRgb(src[2], src[1], src[0]);
            }
        }
        pictureSize_ = picture_.size();
    }
    r = r.Intersected(work.Bounds());
    if (size() != pictureSize_)
        resize(pictureSize_);
    if (!r.IsEmpty())
        update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void TSkinSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QImage picture = Picture();
    if (picture.isNull())
        return;
    const QRect r = event->rect();
    // Source mode writes the alpha values as they are; blending would leave old pixels under the
    // see-through ones.
    if (picture.hasAlphaChannel())
        p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft(), picture, r);
}

void TSkinSurface::Forward(QMouseEvent* event) {
    if (page_ == nullptr)
        return;
    const QPoint pos = event->position().toPoint();
    // buttons() is the state after the event, so a release of the left button arrives as up and
    // one path serves press, move and release.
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
// Qt reports the second press of a quick pair as a double click; without this the page would miss
// that press.
void TSkinSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    Forward(event);
}

void TSkinSurface::leaveEvent(QEvent* event) {
    // The page's leave timer decides; make sure it runs.
    if (page_ != nullptr)
        skin_detail::RestartLeaveTimer(page_);
    QWidget::leaveEvent(event);
}

bool TSkinSurface::event(QEvent* event) {
    if (event->type() != LanguageChangeNotice())
        return QWidget::event(event);
    // A page that now shows on another surface is skipped; the notice still counts as handled.
    if (page_ != nullptr && page_->Image == this && page_->WriteTexts) {
        page_->WriteTexts(page_);
        Flush(page_, false);
    }
    return true;
}

void TSkinSurface::showEvent(QShowEvent* event) {
    // A page packed while unseen is unpacked before its first paint.
    if (page_ != nullptr)
        page_->Work();
    QWidget::showEvent(event);
}

void TSkinSurface::hideEvent(QHideEvent* event) {
    // Also sent when the window the surface lies on hides; the timer looks again.
    if (page_ != nullptr)
        skin_detail::ReleaseWhenUnseen(page_);
    QWidget::hideEvent(event);
}
