#pragma once
// Skinned scroll bars for list boxes: the list's own bars are replaced by bars painted
// from the skin's "ScrollBar.bmp" that drive the list as its bars would.
#include <QScrollBar>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "skin/skin_scroll_bar.h"

class QAbstractScrollArea;

// The file used when the first list box is skinned (the skin folder's "ScrollBar.bmp").
void SetScrollBarBitmap(const std::filesystem::path& path);
// Skins a list box once; a missing or too small bitmap leaves it with system bars.
// Returns whether the list box has skinned bars now.
bool SkinListBoxScrollBars(QAbstractScrollArea* listBox);
// Drops the loaded bitmap (the next first skinning loads it again).
void ResetScrollBarBitmap();

class TSkinScrollBar final : public QScrollBar {
public:
    TSkinScrollBar(Qt::Orientation orientation, std::shared_ptr<const Bitmap24> cells,
                   QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    ScrollInfo Info() const;
    ScrollBarLayout Layout() const;
    int HotPart() const { return hotPart_; }
    int HotState() const { return hotState_; }
    int PressedPart() const { return pressedPart_; }
    // True while a held arrow or track keeps stepping.
    bool Repeating() const { return repeat_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Input { kMove, kDown, kRepeat };
    void Track(const QPoint& at, bool buttonDown, Input input);
    void Step();
    void Repeat();

    std::shared_ptr<const Bitmap24> cells_;
    QTimer repeat_;
    int hotPart_ = kPartNone;
    int pressedPart_ = kPartNone;
    int hotState_ = 0;
    bool dragging_ = false;
    bool leftDown_ = false;
    QPoint lastPos_;
    int dragStartCursor_ = 0;
    int dragStartPos_ = 0;
};
