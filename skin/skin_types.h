#pragma once
// Plain value types shared by the skin engine: rectangles in page pixels (right and
// bottom exclusive), mouse areas with their four state flags, caption fonts.
#include <algorithm>
#include <cstdint>

// Colours are COLORREF values: red in the low byte.
using TColorRef = uint32_t;
inline constexpr TColorRef kNoColor = 0x80000000u;

constexpr TColorRef MakeRgb(int r, int g, int b) {
    return static_cast<TColorRef>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
constexpr int RedOf(TColorRef c) {
    return static_cast<int>(c & 255);
}
constexpr int GreenOf(TColorRef c) {
    return static_cast<int>((c >> 8) & 255);
}
constexpr int BlueOf(TColorRef c) {
    return static_cast<int>((c >> 16) & 255);
}

struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // Never hit and never drawn: no width or no height.
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int x, int y) const {
        return left <= x && x < right && top <= y && y < bottom;
    }
    constexpr SkinRect Intersected(const SkinRect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
    constexpr SkinRect Translated(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    friend constexpr bool operator==(const SkinRect&, const SkinRect&) = default;
};

struct TSkinArea : SkinRect {
    bool Pressed = false;
    bool Hovered = false;
    bool Held = false;
    bool Clicked = false;

    TSkinArea() = default;
    explicit TSkinArea(const SkinRect& r) : SkinRect(r) {}
    void SetRect(const SkinRect& r) { static_cast<SkinRect&>(*this) = r; }
    const SkinRect& Rect() const { return *this; }
    bool AnyFlag() const { return Pressed || Hovered || Held || Clicked; }
};

enum TSkinFontStyle : int {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

struct TSkinFont {
    int Size = 8;   // points
    int Style = 0;  // TSkinFontStyle bits
    TColorRef Color = 0;
    friend bool operator==(const TSkinFont&, const TSkinFont&) = default;
};

enum TSkinControlKind : int {
    skPushButton = 0,
    skCheckBox = 1,
    skColorSwatch = 2,
    skColorOverlay = 3,
    skSpinBox = 4,
    skTrackBar = 5,
    skProgressBar = 6,
    skPicture = 7,
};
