#pragma once
// The engine's own bitmap: 24 bits per pixel stored blue, green, red, rows padded to four
// bytes, top row first. Every pixel algorithm of the skin engine works on these rows, so
// results do not depend on what a paint engine would do.
#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

#include "skin/skin_types.h"

class Bitmap24 {
public:
    Bitmap24() = default;
    // Black bitmap; sizes below 1 give an empty bitmap.
    Bitmap24(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
    SkinRect Bounds() const { return {0, 0, width_, height_}; }

    uint8_t* Row(int y) { return data_.data() + static_cast<std::size_t>(y) * stride_; }
    const uint8_t* Row(int y) const { return data_.data() + static_cast<std::size_t>(y) * stride_; }
    // COLORREF of a pixel; 0 outside the bitmap.
    TColorRef Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColorRef color);

    // Cuts the bitmap to at most the given size (0 or less: no limit in that direction).
    void CutTo(int maxWidth, int maxHeight);

    // A view of the same rows for QPainter (no copy). Valid while the bitmap lives and
    // keeps its size.
    QImage Wrap();
    static Bitmap24 FromImage(const QImage& image);

    // Copies src's rect to the same place of this bitmap; clipped to both bitmaps.
    void CopySame(const Bitmap24& src, const SkinRect& rect);
    // Copies src's rect so that its top-left lands at (dx, dy); clipped to both bitmaps.
    void CopyFrom(const Bitmap24& src, const SkinRect& srcRect, int dx, int dy);
    void Fill(const SkinRect& rect, TColorRef color);

    friend bool operator==(const Bitmap24&, const Bitmap24&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<uint8_t> data_;
};

// Round as the engine's placement formulas do: add one half, truncate toward zero.
inline int RoundHalfUp(double v) {
    return static_cast<int>(v + 0.5);
}

// Left and right column (right exclusive) of a slanted area at row y: the bottom row is
// unshifted, the top row is shifted by the full slant.
void SlantedColumns(const SkinRect& area, int slantLeft, int slantRight, int y, int* left,
                    int* right);

// Row-by-row copy of only the slanted columns of rect, from src to the same place.
void CopySlanted(Bitmap24& dst, const Bitmap24& src, const SkinRect& rect, int slantLeft,
                 int slantRight);

// Colours the matching pixels of rect: with a mask, where mask equals key; without one,
// where red, green and blue are each <= 0x32. Each channel becomes
// (alpha x colour + (255 - alpha) x pixel) >> 8.
void ApplyColorOverlay(Bitmap24& dst, const SkinRect& rect, const Bitmap24* mask, TColorRef key,
                       TColorRef color, int alpha);
// The same with a mask that holds the pixel of (x, y) at (x - maskLeft, y - maskTop).
void ApplyColorOverlayAt(Bitmap24& dst, const SkinRect& rect, const Bitmap24& mask, int maskLeft,
                         int maskTop, TColorRef key, TColorRef color, int alpha);

// Hue sweep red -> blue -> green -> red across rect, the same in every row.
void FillSpectrum(Bitmap24& dst, const SkinRect& rect);

// Pixels of rect whose red, green and blue are all >= 230 take the colour.
void TintWhite(Bitmap24& dst, const SkinRect& rect, TColorRef color);

// Draws src with its top-left at (dx, dy), clipped to clip and to both bitmaps, leaving
// out pixels equal to key.
void DrawKeyed(Bitmap24& dst, const Bitmap24& src, int dx, int dy, const SkinRect& clip,
               std::optional<TColorRef> key);
