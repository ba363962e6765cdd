// The page's window: placement on the screen, the shape from the mask bitmap, dragging.
#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/posted_message.h"
#include "skin/bitmap_loader.h"
#include "skin/skin.h"
#include "skin/skin_prefetch.h"
#include "skin/skin_surface.h"

namespace {

// The codes the moved message carries, set by the main window.
struct WindowMovedCodes {
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// The codes live in the current process state, so the setter and SendMoved reach the same pair.
WindowMovedCodes& MovedCodes() {
    return ProcessState::Current().Slot<WindowMovedCodes>();
}

// Null when the page has no owner, so callers must check the result before they move anything.
QWidget* OwnerWindow(TSkin* page) {
    if (!page->Owner)
        return nullptr;
    return page->Owner->isWindow() ? page->Owner.data() : page->Owner->window();
}

bool IsWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void SendMoved(TSkin* page) {
    plat::MessageReceiver* target =
        page->MoveMessageTarget != nullptr ? page->MoveMessageTarget : GetMainFormHandle();
    const WindowMovedCodes& codes = MovedCodes();
    plat::PostMessage(target, kSkinWindowMovedMessage, codes.wParam, codes.lParam);
}

}  // namespace

void SetWindowMovedMessageCodes(uintptr_t wParam, intptr_t lParam) {
    MovedCodes() = {wParam, lParam};
}

namespace skin_detail {

// Lists the parts of each row that differ from the key, as rects one pixel high with right
// exclusive. A row with key at 0, 1 and 4 and other colours at 2, 3 and 5 gives 2 to 4 and 5 to 6.
// A row of key colour alone gives none.
std::vector<SkinRect> MaskRuns(const Bitmap24& mask, int bitCount, int greenBits, TColorRef key) {
    std::vector<SkinRect> runs;
    // 16-bit masks compare at the file's own precision.
    const bool reduced = bitCount == 16;
    // With 6 green bits the shift is 2, so greens 100 and 103 both become 25 and count as equal.
    // The clamp keeps the shift between 0 and 7.
    const int gShift = 8 - std::clamp(greenBits, 1, 8);
    auto isKey = [&](TColorRef c) {
        if (!reduced)
            return c == key;
        return (RedOf(c) >> 3) == (RedOf(key) >> 3) &&
               (GreenOf(c) >> gShift) == (GreenOf(key) >> gShift) &&
               (BlueOf(c) >> 3) == (BlueOf(key) >> 3);
    };
    const int width = mask.Width();
    for (int y = 0; y < mask.Height(); ++y) {
        const uint8_t* row = mask.Row(y);
        const auto keyAt = [&](int x) {
            const uint8_t* p = row + static_cast<std::size_t>(x) * 3;
            return isKey(MakeRgb(p[2], p[1], p[0]));
        };
        int x = 0;
        while (x < width) {
            while (x < width && keyAt(x))
                ++x;
            if (x >= width)
                break;
            const int start = x;
            while (x < width && !keyAt(x))
                ++x;
            runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

QRegion RegionOfRuns(const std::vector<SkinRect>& runs) {
    // The runs come row by row, left to right, and never touch: the banded order a region
    // is built from in one pass (adding them one by one merges each time). Rows with the
    // same runs as the row above extend its band.
    std::vector<QRect> rects;
    rects.reserve(runs.size());
    std::size_t bandStart = 0;  // first rect of the band the last row joined or started
    for (std::size_t i = 0; i < runs.size();) {
        std::size_t end = i;
        while (end < runs.size() && runs[end].top == runs[i].top)
            ++end;
        const std::size_t count = end - i;
        // A row joins the band only if it lies directly below it and has the same number of runs
        // with the same edges. Runs from 2 to 4 in rows 0, 1 and 2 become one rect 2 wide and 3
        // high; an empty row between them would start a new band. QRect's right() and bottom() are
        // inclusive, hence the + 1.
        const bool extends = bandStart < rects.size() && rects.size() - bandStart == count &&
                             rects[bandStart].bottom() + 1 == runs[i].top &&
                             std::equal(runs.begin() + static_cast<std::ptrdiff_t>(i),
                                        runs.begin() + static_cast<std::ptrdiff_t>(end),
                                        rects.begin() + static_cast<std::ptrdiff_t>(bandStart),
                                        [](const SkinRect& r, const QRect& q) {
                                            return r.left == q.left() && r.right == q.right() + 1;
                                        });
        if (extends) {
            for (std::size_t k = bandStart; k < rects.size(); ++k)
                rects[k].setBottom(runs[i].top);
        } else {
            bandStart = rects.size();
            for (std::size_t k = i; k < end; ++k)
                rects.emplace_back(runs[k].left, runs[k].top, runs[k].Width(), 1);
        }
        i = end;
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

void StartDrag(TSkin* page) {
    QWidget* window = OwnerWindow(page);
    if (IsWayland() && window != nullptr && window->windowHandle() != nullptr &&
        window->windowHandle()->startSystemMove()) {
        // The compositor moves the window itself; the move is reported once.
        SendMoved(page);
        return;
    }
    // Reached when there is no system move or it is refused. DragStep then moves the window,
    // measuring from this cursor position.
    page->DragOrigin = CursorPos();
    page->Dragging = true;
}

void DragStep(TSkin* page, bool down, bool active) {
    // A released button or a lost active state ends the drag before any move is made.
    if (!down || !active) {
        page->Dragging = false;
        return;
    }
    const QPoint cursor = CursorPos();
    if (cursor == page->DragOrigin)
        return;
    if (page->Draggable) {
        if (QWidget* window = OwnerWindow(page)) {
            window->move(window->pos() + (cursor - page->DragOrigin));
            SendMoved(page);
        }
    }
    // The origin follows the cursor, so each step adds only the new distance. From 100 to 110 the
    // window moves by 10; with the old origin the next step would add that 10 again. It also
    // follows while Draggable is off, so switching it on causes no jump.
    page->DragOrigin = cursor;
}

QPoint CursorPos() {
    return QCursor::pos();
}

}  // namespace skin_detail

// Returns 0 only without a page or owner. A mask that cannot be read still gives 1, with the
// window left rectangular.
int PlaceWindow(TSkin* page, int left, int top, int right, int bottom, bool centre,
                TColorRef maskKeyColor) {
    if (page == nullptr || !page->Owner)
        return 0;
    QWidget* owner = page->Owner;
    // The size comes from the image; the given rect only sets the position. An empty rect skips
    // the placement, but the mask below is still applied.
    if (page->Image && right > left && bottom > top) {
        const int w = page->Image->width();
        const int h = page->Image->height();
        int x = left;
        int y = top;
        if (centre) {
            // An image 200 wide centred between 100 and 500 starts at 100 + (400 - 200) / 2 = 200.
            x = left + (right - left - w) / 2;
            y = top + (bottom - top - h) / 2;
        }
        const QScreen* screen =
            owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect s = screen->geometry();
            // right() is the last column inside the screen. On a screen from 0 to 1919, a window
            // 200 wide at 1800 moves back to 1720.
            if (x + w > s.right() + 1)
                x = s.right() + 1 - w;
            if (y + h > s.bottom() + 1)
                y = s.bottom() + 1 - h;
        }
        // Comes after the right and bottom limits: on a screen 1920 wide, a window 2000 wide would
        // get x = -80 and starts at 0 instead.
        x = std::max(x, 0);
        y = std::max(y, 0);
        owner->setGeometry(x, y, w, h);
    }

    std::optional<DecodedBmp> mask;
    if (!page->MaskFile.empty()) {
        // A mask that was decoded ahead of time saves reading the file here; the disk is used only
        // when there is none.
        mask = TakePrefetchedMask(page->MaskFile);
        if (!mask) {
            if (const auto bytes = plat::ReadWholeFile(page->MaskFile))
                mask = DecodeBmp(*bytes);
        }
    }
    // Without a usable mask the old one is cleared, or the window would keep the shape of an
    // earlier call.
    if (!mask || (mask->bitCount != 8 && mask->bitCount != 16 && mask->bitCount != 24 &&
                  mask->bitCount != 32)) {
        owner->clearMask();
        return 1;
    }
    owner->setMask(skin_detail::RegionOfRuns(
        skin_detail::MaskRuns(mask->bitmap, mask->bitCount, mask->greenBits, maskKeyColor)));
    return 1;
}
