/*
 * Builds the page descriptions that the individual pages start from: a sized Page with its
 * background and standard controls, returned for the caller to extend. The backgrounds are
 * callbacks that run after these functions have returned, so they capture their values by copy.
 * AddOkCancel places its buttons from the page size, which must be set before.
 */
#include "tools/skingen/pages/common.h"

namespace skingen {

Page Dialog(std::string ini, QSize size, int titleRow,
            const std::function<void(QPainter&)>& extra) {
    Page p;
    p.ini = std::move(ini);
    p.size = size;
    p.background = [size, extra](QPainter& g) {
        DrawDialog(g, size, kTitleHeight);
        if (extra)
            extra(g);
    };
    AddLabel(p, "Caption Title", QRect(24, 8, size.width() - 96, 32), titleRow, 14, pal::White);
    p.Add("Exit", QRect(size.width() - 44, 10, 28, 28), Look::CloseIcon).With(Glyph::Close);
    return p;
}

int AddOkCancel(Page& p, int okRow, int cancelRow, bool withCancel) {
    // On a 680 by 456 page the row starts at y = 400, with Cancel at x = 520 and Ok at 520 - 148 =
    // 372. Without Cancel, Ok moves to 520.
    const int w = 136, h = 36, y = p.size.height() - 20 - h;
    int x = p.size.width() - 24 - w;
    if (withCancel) {
        p.Add("Cancel", QRect(x, y, w, h), Look::Button).Text(cancelRow, 11, pal::TextDim, 0);
        x -= w + 12;
    }
    p.Add("Ok", QRect(x, y, w, h), Look::Button).Text(okRow, 11, pal::TextDim, 0);
    return y;
}

Control& AddLabel(Page& p, std::string name, QRect r, int row, int size, QColor colour, int align) {
    return p.Add(std::move(name), r, Look::None).Text(row, size, colour, align);
}

}  // namespace skingen

#include "tools/skingen/pages/pages.h"

namespace skingen {

Page DevicePage(std::string ini, int captionRow, const std::function<void(QPainter&)>& extra) {
    Page p;
    p.ini = std::move(ini);
    p.size = QSize(kDevicePageWidth, kDevicePageHeight);
    p.shaped = false;
    p.background = [size = p.size, extra](QPainter& g) {
        DrawWindow(g, size, false);
        if (extra)
            extra(g);
    };
    AddLabel(p, "Page Caption", QRect(16, 8, 680, 36), captionRow, 16, pal::White, 0);
    return p;
}

void AddLedBar(Page& p, QRect r) {
    p.colorMask = true;
    auto leds = LedRects(r, 10);
    p.ledShapes.insert(p.ledShapes.end(), leds.begin(), leds.end());
    const QColor rainbow[10] = {{255, 0, 0},   {255, 96, 0},  {255, 200, 0}, {128, 255, 0},
                                {0, 255, 64},  {0, 255, 200}, {0, 160, 255}, {0, 48, 255},
                                {128, 0, 255}, {255, 0, 160}};
    for (int i = 0; i < 10; ++i) {
        p.Add("Led Sim" + std::to_string(i + 1), leds[i], Look::None).Fill(rainbow[i]);
    }
    // The earlier background is kept and called first, so the bar lies on top of it. Assigning a
    // new background after this call would lose the bar.
    auto prev = p.background;
    p.background = [prev, r](QPainter& g) {
        if (prev)
            prev(g);
        DrawLedStrip(g, r, 10);
    };
}

}  // namespace skingen
