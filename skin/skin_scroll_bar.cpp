/*
 * Lays out, hit-tests, drags and paints a skinned scroll bar. LayoutScrollBar works in one
 * dimension along the bar and turns the result into five rectangles, which the hit test, the drag
 * and the painting all read. A layout therefore has to be made anew when the bar's size or scroll
 * information changes.
 */
#include "skin/skin_scroll_bar.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "skin/bitmap_loader.h"

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    // Widened before multiplying, since the product of two ints may not fit in an int.
    const int64_t product = static_cast<int64_t>(number) * numerator;
    // Rounded to the nearest, halves away from zero.
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t a = product < 0 ? -product : product;
    const int64_t d = denominator < 0 ? -denominator : denominator;
    // Adding half the divisor to the absolute values rounds halves away from zero: for -7 * 1 / 2,
    // (7 + 1) / 2 is 4, giving -4.
    const int64_t q = (a + d / 2) / d;
    return static_cast<int>(negative ? -q : q);
}

ScrollBarLayout LayoutScrollBar(bool vertical, int width, int height, const ScrollInfo& info) {
    ScrollBarLayout l;
    l.vertical = vertical;
    l.length = vertical ? height : width;
    l.thickness = vertical ? width : height;
    // On a short bar the arrows shrink to share the length: thickness 18 and length 30 give arrows
    // of 15 and no track.
    const int t = std::min(l.thickness, l.length / 2);
    const int track = std::max(0, l.length - 2 * t);
    int thumbStart = t;
    int thumbLength = track;
    const int range = info.max - info.min;
    // If the page covers the whole range, or is not positive, the thumb fills the track. Example
    // for an 18 x 236 vertical bar with min 0, max 99, page 10, trackPos 45: track 200, thumb 200
    // * 10 / 100 = 20, span 90, start 18 + 45 * 180 / 90 = 108.
    if (range >= info.page && info.page > 0) {
        thumbLength = MulDiv(track, info.page, range + 1);
        const int span = info.max - info.page - info.min + 1;
        thumbStart = t + (span > 0 ? MulDiv(info.trackPos, track - thumbLength, span) : 0);
        // Keeps the thumb between the arrows even when trackPos lies outside the range.
        thumbStart = std::clamp(thumbStart, t, t + track - thumbLength);
    }
    // Spans along the bar, turned into rectangles below.
    const int spans[5][2] = {{0, t},
                             {t, thumbStart},
                             {thumbStart, thumbStart + thumbLength},
                             {thumbStart + thumbLength, t + track},
                             {l.length - t, l.length}};
    // The spans stand in the order of ScrollBarPart, so a part's value is also its index.
    for (int i = 0; i < 5; ++i) {
        l.parts[i] = vertical ? SkinRect{0, spans[i][0], width, spans[i][1]}
                              : SkinRect{spans[i][0], 0, spans[i][1], height};
    }
    return l;
}

int ScrollBarHitTest(const ScrollBarLayout& l, int x, int y) {
    const SkinRect bar =
        l.vertical ? SkinRect{0, 0, l.thickness, l.length} : SkinRect{0, 0, l.length, l.thickness};
    if (!bar.Contains(x, y))
        return kPartNone;
    for (int part : {kPartFirstArrow, kPartSecondArrow, kPartPageBefore, kPartPageAfter}) {
        if (l.parts[part].Contains(x, y))
            return part;
    }
    // Whatever the other four parts do not claim counts as thumb, so a point inside the bar never
    // gives kPartNone.
    return kPartThumb;
}

bool ThumbDragInRange(const ScrollBarLayout& l, int x, int y) {
    const int w = l.vertical ? l.thickness : l.length;
    const int h = l.vertical ? l.length : l.thickness;
    const int grow = 120;
    const int along = 30;
    // An 18 x 236 vertical bar accepts x from -120 to 137 and y from -30 to 265.
    return l.vertical ? x >= -grow && x < w + grow && y >= -along && y < h + along
                      : x >= -along && x < w + along && y >= -grow && y < h + grow;
}

int ThumbDragPosition(const ScrollBarLayout& l, const ScrollInfo& info, int dragStartPos,
                      int dragStartCursor, int cursor, bool inRange) {
    if (!inRange)
        return dragStartPos;
    const int free = l.trackLength() - l.thumbLength();
    // Measured from the start of the drag, so rounding does not add up over mouse moves. With 180
    // free pixels and 90 steps, moving 18 pixels gives 9 positions. A thumb without room to move
    // leaves the position as it was.
    const int moved =
        free > 0 ? MulDiv(cursor - dragStartCursor, info.max - info.page - info.min + 1, free) : 0;
    // The inner max keeps the upper bound from falling below min when the page exceeds the range;
    // std::clamp requires ordered bounds.
    return std::clamp(dragStartPos + moved, info.min, std::max(info.min, info.max - info.page + 1));
}

std::optional<Bitmap24> LoadScrollBarBitmap(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".bmp")
        return std::nullopt;
    std::optional<Bitmap24> bitmap = LoadSkinBitmap(path);
    // PaintScrollBar reads cells up to column 7 and row 2 without checking the source size, so a
    // smaller bitmap is refused here.
    if (!bitmap || bitmap->Width() < 8 * kScrollCell || bitmap->Height() < 3 * kScrollCell)
        return std::nullopt;
    return bitmap;
}

namespace {

// Nearest-pixel stretch of src's rect into dst's rect.
void Stretch(Bitmap24& dst, const SkinRect& to, const Bitmap24& src, const SkinRect& from) {
    // Also keeps the divisions below from dividing by zero.
    if (to.IsEmpty() || from.IsEmpty())
        return;
    for (int y = std::max(0, to.top); y < std::min(to.bottom, dst.Height()); ++y) {
        // The offset counts from the unclipped edge, so clipping does not shift the picture.
        // Rounding down stays inside the cell: 18 rows over 36 map the last offset, 35, to 35 * 18
        // / 36 = 17.
        const int sy = from.top + (y - to.top) * from.Height() / to.Height();
        uint8_t* d = dst.Row(y);
        const uint8_t* s = src.Row(sy);
        for (int x = std::max(0, to.left); x < std::min(to.right, dst.Width()); ++x) {
            const int sx = from.left + (x - to.left) * from.Width() / to.Width();
            std::copy_n(s + 3 * sx, 3, d + 3 * x);
        }
    }
}

}  // namespace

void PaintScrollBar(Bitmap24& out, const Bitmap24& cells, const ScrollBarLayout& l, int hotPart,
                    int hotState) {
    // Cell column for each part in ScrollBarPart order; both page areas share the track cell.
    // Horizontal bars use the same order four columns further on.
    static constexpr int kColumn[5] = {0, 3, 2, 3, 1};
    for (int part = 0; part < 5; ++part) {
        const SkinRect r = l.parts[part];
        if (r.IsEmpty())
            continue;
        const int column = kColumn[part] + (l.vertical ? 0 : 4);
        // The clamp keeps an out-of-range hotState within the three rows of the grid.
        const int row = part == hotPart ? std::clamp(hotState, 0, 2) : 0;
        const SkinRect cell{column * kScrollCell, row * kScrollCell, (column + 1) * kScrollCell,
                            (row + 1) * kScrollCell};
        const int along = l.vertical ? r.Height() : r.Width();
        // Thumbs up to 17 pixels long shrink the whole cell, ends included; from 18 on they are
        // drawn in slices.
        if (part != kPartThumb || along <= kScrollCell - 1) {
            Stretch(out, r, cells, cell);
            continue;
        }
        // A long thumb keeps its ends: 4 pixels of each end, the middle 10 stretched.
        auto slice = [&](const SkinRect& rect, int from, int to) {
            return l.vertical ? SkinRect{rect.left, rect.top + from, rect.right, rect.top + to}
                              : SkinRect{rect.left + from, rect.top, rect.left + to, rect.bottom};
        };
        Stretch(out, slice(r, 0, 4), cells, slice(cell, 0, 4));
        // For a 50-pixel thumb the middle 42 pixels come from the cell's pixels 4 to 13, and both
        // ends keep their drawn size.
        Stretch(out, slice(r, 4, along - 4), cells, slice(cell, 4, 14));
        Stretch(out, slice(r, along - 4, along), cells, slice(cell, 14, 18));
    }
}
