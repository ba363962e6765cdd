#include "controls/list_scroll_bars.h"
#include "host/process_state.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kRepeatMs = 50;
constexpr char kSkinnedProperty[] = "harrowSkinnedBars";

// The scroll-bar bitmap, loaded on first use.
struct ScrollBarBitmapState {
    std::filesystem::path bitmapPath;
    std::shared_ptr<const Bitmap24> bitmap;
    bool bitmapTried = false;
};
ScrollBarBitmapState& State() {
    return ProcessState::Current().Slot<ScrollBarBitmapState>();
}

}  // namespace

void SetScrollBarBitmap(const std::filesystem::path& path) {
    State().bitmapPath = path;
}

void ResetScrollBarBitmap() {
    State().bitmap.reset();
    State().bitmapTried = false;
}

bool SkinListBoxScrollBars(QAbstractScrollArea* listBox) {
    if (listBox == nullptr)
        return false;
    if (listBox->property(kSkinnedProperty).toBool())
        return true;
    if (!State().bitmapTried) {
        State().bitmapTried = true;
        if (std::optional<Bitmap24> b = LoadScrollBarBitmap(State().bitmapPath))
            State().bitmap = std::make_shared<const Bitmap24>(std::move(*b));
    }
    if (!State().bitmap)
        return false;
    listBox->setVerticalScrollBar(new TSkinScrollBar(Qt::Vertical, State().bitmap, listBox));
    listBox->setHorizontalScrollBar(new TSkinScrollBar(Qt::Horizontal, State().bitmap, listBox));
    listBox->setProperty(kSkinnedProperty, true);
    return true;
}

TSkinScrollBar::TSkinScrollBar(Qt::Orientation orientation, std::shared_ptr<const Bitmap24> cells,
                               QWidget* parent)
    : QScrollBar(orientation, parent), cells_(std::move(cells)) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    repeat_.setSingleShot(true);
    repeat_.setTimerType(Qt::PreciseTimer);
    repeat_.setInterval(kRepeatMs);
    connect(&repeat_, &QTimer::timeout, this, [this] { Repeat(); });
}

QSize TSkinScrollBar::sizeHint() const {
    return orientation() == Qt::Vertical ? QSize(kScrollCell, 3 * kScrollCell)
                                         : QSize(3 * kScrollCell, kScrollCell);
}

ScrollInfo TSkinScrollBar::Info() const {
    // The list's range as scroll information: nMax is the last line, nPage the lines shown.
    ScrollInfo info;
    info.min = minimum();
    info.page = std::max(0, pageStep());
    info.max = maximum() + std::max(0, info.page - 1);
    info.pos = value();
    info.trackPos = sliderPosition();
    return info;
}

ScrollBarLayout TSkinScrollBar::Layout() const {
    return LayoutScrollBar(orientation() == Qt::Vertical, width(), height(), Info());
}

void TSkinScrollBar::paintEvent(QPaintEvent*) {
    Bitmap24 bar(width(), height());
    if (cells_)
        PaintScrollBar(bar, *cells_, Layout(), hotPart_, hotState_);
    QPainter p(this);
    p.drawImage(0, 0, bar.Wrap());
}

void TSkinScrollBar::Track(const QPoint& at, bool buttonDown, Input input) {
    // The bar holds the mouse while the button is down, so the last event's place is the
    // cursor's.
    lastPos_ = at;
    const ScrollBarLayout layout = Layout();
    const int oldHot = hotPart_;
    const int oldState = hotState_;
    hotPart_ = ScrollBarHitTest(layout, at.x(), at.y());
    if (input == Input::kDown)
        pressedPart_ = hotPart_;
    if (hotPart_ == kPartNone)
        hotState_ = 0;
    else if (pressedPart_ != hotPart_)
        hotState_ = buttonDown ? 0 : 1;
    else
        hotState_ = buttonDown ? 2 : 1;
    if (hotPart_ != oldHot || hotState_ != oldState)
        update();
    if (pressedPart_ == kPartNone || !buttonDown)
        return;
    const int along = layout.vertical ? at.y() : at.x();
    if (pressedPart_ == kPartThumb) {
        const ScrollInfo info = Info();
        if (input == Input::kDown) {
            dragging_ = true;
            dragStartCursor_ = along;
            dragStartPos_ = info.pos;
            setSliderDown(true);
        }
        const bool inRange = ThumbDragInRange(layout, at.x(), at.y());
        setSliderPosition(
            ThumbDragPosition(layout, info, dragStartPos_, dragStartCursor_, along, inRange));
        return;
    }
    if (input == Input::kMove || hotState_ != 2)
        return;
    Step();
    repeat_.start();
}

void TSkinScrollBar::Step() {
    const int page = std::max(1, pageStep());
    int step = 0;
    switch (pressedPart_) {
        case kPartFirstArrow:
            step = -singleStep();
            break;
        case kPartPageBefore:
            step = -page;
            break;
        case kPartPageAfter:
            step = page;
            break;
        case kPartSecondArrow:
            step = singleStep();
            break;
        default:
            return;
    }
    const int next = std::clamp(value() + step, minimum(), maximum());
    if (next != value())
        setValue(next);
}

void TSkinScrollBar::Repeat() {
    if (!leftDown_ || pressedPart_ == kPartNone)
        return;
    Track(lastPos_, true, Input::kRepeat);
}

void TSkinScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    leftDown_ = true;
    Track(event->position().toPoint(), true, Input::kDown);
}

void TSkinScrollBar::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TSkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
    Track(event->position().toPoint(), leftDown_, Input::kMove);
}

void TSkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    leftDown_ = false;
    repeat_.stop();
    if (dragging_) {
        dragging_ = false;
        setSliderDown(false);
        setValue(sliderPosition());
    }
    pressedPart_ = kPartNone;
    Track(event->position().toPoint(), false, Input::kMove);
}

void TSkinScrollBar::leaveEvent(QEvent*) {
    if (pressedPart_ != kPartNone)
        return;  // a held button keeps the bar tracking until it is released
    hotPart_ = kPartNone;
    hotState_ = 0;
    update();
}

void TSkinScrollBar::wheelEvent(QWheelEvent* event) {
    QScrollBar::wheelEvent(event);
}
