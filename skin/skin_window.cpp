// The page's window: placement on the screen, the shape from the mask bitmap, dragging.
#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/posted_message.h"
#include "skin/bitmap_loader.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {

// The codes the moved message carries, set by the main window.
struct WindowMovedCodes {
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

WindowMovedCodes& MovedCodes() {
    return ProcessState::Current().Slot<WindowMovedCodes>();
}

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

std::vector<SkinRect> MaskRuns(const Bitmap24& mask, int bitCount, int greenBits, TColorRef key) {
    std::vector<SkinRect> runs;
    // 16-bit masks compare at the file's own precision.
    const bool reduced = bitCount == 16;
    const int gShift = 8 - std::clamp(greenBits, 1, 8);
    auto isKey = [&](TColorRef c) {
        if (!reduced)
            return c == key;
        return (RedOf(c) >> 3) == (RedOf(key) >> 3) &&
               (GreenOf(c) >> gShift) == (GreenOf(key) >> gShift) &&
               (BlueOf(c) >> 3) == (BlueOf(key) >> 3);
    };
    for (int y = 0; y < mask.Height(); ++y) {
        int x = 0;
        while (x < mask.Width()) {
            while (x < mask.Width() && isKey(mask.Pixel(x, y)))
                ++x;
            if (x >= mask.Width())
                break;
            const int start = x;
            while (x < mask.Width() && !isKey(mask.Pixel(x, y)))
                ++x;
            runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

void StartDrag(TSkin* page) {
    QWidget* window = OwnerWindow(page);
    if (IsWayland() && window != nullptr && window->windowHandle() != nullptr &&
        window->windowHandle()->startSystemMove()) {
        // The compositor moves the window itself; the move is reported once.
        SendMoved(page);
        return;
    }
    page->DragOrigin = CursorPos();
    page->Dragging = true;
}

void DragStep(TSkin* page, bool down, bool active) {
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
    page->DragOrigin = cursor;
}

QPoint CursorPos() {
    return QCursor::pos();
}

}  // namespace skin_detail

int PlaceWindow(TSkin* page, int left, int top, int right, int bottom, bool centre,
                TColorRef maskKeyColor) {
    if (page == nullptr || !page->Owner)
        return 0;
    QWidget* owner = page->Owner;
    if (page->Image && right > left && bottom > top) {
        const int w = page->Image->width();
        const int h = page->Image->height();
        int x = left;
        int y = top;
        if (centre) {
            x = left + (right - left - w) / 2;
            y = top + (bottom - top - h) / 2;
        }
        const QScreen* screen =
            owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect s = screen->geometry();
            if (x + w > s.right() + 1)
                x = s.right() + 1 - w;
            if (y + h > s.bottom() + 1)
                y = s.bottom() + 1 - h;
        }
        x = std::max(x, 0);
        y = std::max(y, 0);
        owner->setGeometry(x, y, w, h);
    }

    std::optional<DecodedBmp> mask;
    if (!page->MaskFile.empty()) {
        if (const auto bytes = plat::ReadWholeFile(page->MaskFile))
            mask = DecodeBmp(*bytes);
    }
    if (!mask || (mask->bitCount != 8 && mask->bitCount != 16 && mask->bitCount != 24 &&
                  mask->bitCount != 32)) {
        owner->clearMask();
        return 1;
    }
    QRegion region;
    for (const SkinRect& r :
         skin_detail::MaskRuns(mask->bitmap, mask->bitCount, mask->greenBits, maskKeyColor)) {
        region += QRect(r.left, r.top, r.Width(), r.Height());
    }
    owner->setMask(region);
    return 1;
}
