#pragma once
// Skinned list-box scroll bars: the five parts of a bar from its scroll information,
// the part under a point, the thumb drag, and the painting from "ScrollBar.bmp" (a grid
// of 18 x 18 cells: columns up, down, thumb, track, left, right, thumb, track; rows
// normal, under the mouse, pressed).
#include <array>
#include <filesystem>
#include <optional>

#include "skin/bitmap24.h"

enum ScrollBarPart : int {
    kPartFirstArrow = 0,
    kPartPageBefore = 1,
    kPartThumb = 2,
    kPartPageAfter = 3,
    kPartSecondArrow = 4,
    kPartNone = 5,
};

inline constexpr int kScrollCell = 18;

// The list's scroll information for one direction, as SCROLLINFO holds it.
struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;
};

struct ScrollBarLayout {
    bool vertical = true;
    int length = 0;     // along the bar
    int thickness = 0;  // across
    std::array<SkinRect, 5> parts{};
    int trackLength() const { return length - 2 * thickness; }
    int thumbLength() const {
        return vertical ? parts[kPartThumb].Height() : parts[kPartThumb].Width();
    }
};

int MulDiv(int number, int numerator, int denominator);
ScrollBarLayout LayoutScrollBar(bool vertical, int width, int height, const ScrollInfo& info);
// Outside the bar: kPartNone; else arrows, then the page areas, else the thumb.
int ScrollBarHitTest(const ScrollBarLayout& layout, int x, int y);
// The position a thumb drag gives; inRange false (cursor too far from the bar) returns
// the start position.
int ThumbDragPosition(const ScrollBarLayout& layout, const ScrollInfo& info, int dragStartPos,
                      int dragStartCursor, int cursor, bool inRange);
// Whether a cursor at (x, y) in bar coordinates still drags: within the bar grown by
// 120 pixels sideways and 30 along it (for a horizontal bar the other way round).
bool ThumbDragInRange(const ScrollBarLayout& layout, int x, int y);

// The bitmap of the whole program (at least 144 x 54; a ".bmp" file that exists).
std::optional<Bitmap24> LoadScrollBarBitmap(const std::filesystem::path& path);

// Paints the bar: each part from its cell, the hot part in row hotState, others in row 0.
void PaintScrollBar(Bitmap24& out, const Bitmap24& cells, const ScrollBarLayout& layout,
                    int hotPart, int hotState);
