#pragma once
// The widget that shows a skin page: it keeps its own copy of the composed page (so it
// may outlive the page) and hands its mouse events to the page.
#include <QImage>
#include <QWidget>
#include <optional>

#include "skin/bitmap24.h"

class TSkin;

class TSkinSurface : public QWidget {
public:
    explicit TSkinSurface(QWidget* parent = nullptr);
    ~TSkinSurface() override;

    void SetPage(TSkin* page) { page_ = page; }
    TSkin* Page() const { return page_; }

    // Takes the part rect of the work bitmap into the picture; sizes the widget to the
    // bitmap (auto size). Pixels of the transparent colour become see-through.
    void TakePicture(const Bitmap24& work, const SkinRect& rect,
                     std::optional<TColorRef> transparent);
    const QImage& Picture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Forward(QMouseEvent* event);

    TSkin* page_ = nullptr;
    QImage picture_;
};
