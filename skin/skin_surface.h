#pragma once
// The widget that shows a skin page and hands its mouse events to the page. An opaque
// page is painted straight from its work bitmap; the surface takes a copy only when the
// page leaves it (so it may outlive the page) and for pages with a transparent colour.
#include <QImage>
#include <QWidget>
#include <optional>

#include "skin/bitmap24.h"

class TSkin;

class TSkinSurface : public QWidget {
public:
    explicit TSkinSurface(QWidget* parent = nullptr);
    ~TSkinSurface() override;

    void SetPage(TSkin* page);
    TSkin* Page() const { return page_; }

    // Takes the part rect of the work bitmap into the picture; sizes the widget to the
    // bitmap (auto size). Pixels of the transparent colour become see-through.
    void TakePicture(const Bitmap24& work, const SkinRect& rect,
                     std::optional<TColorRef> transparent);
    // What the surface shows (a view of the page's work bitmap while it paints from it).
    QImage Picture() const;
    bool HasPicture() const { return source_ != nullptr || !picture_.isNull(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Forward(QMouseEvent* event);

    void KeepOwnCopy();

    TSkin* page_ = nullptr;
    const Bitmap24* source_ = nullptr;  // the page's work bitmap, painted without a copy
    QImage picture_;
    QSize pictureSize_;
};
