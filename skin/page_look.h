#pragma once
// A picture of a skin page (Normal, Over, Down, Disable, Hide). The engine only ever
// copies rectangles out of it into the work bitmap, and the skins store these pictures
// with a palette, so they are kept as palette indices (a third of the 24-bit size) and
// turned into pixels one rectangle at a time. Pictures with more colours stay 24-bit.
#include <array>
#include <cstdint>
#include <vector>

#include "skin/bitmap24.h"

struct IndexedPixels {
    int width = 0;
    int height = 0;
    std::array<TColorRef, 256> palette{};  // indices beyond the file's palette are black
    std::vector<uint8_t> indices;          // width x height, top row first
};

class PageLook {
public:
    explicit PageLook(Bitmap24 full);
    explicit PageLook(IndexedPixels indexed);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Copies rect to the same place of dst, clipped to both, as Bitmap24::CopySame.
    void CopyTo(Bitmap24& dst, const SkinRect& rect) const;
    // Puts src's rect at (dx, dy) of this picture, as Bitmap24::CopyFrom.
    void PasteFrom(const Bitmap24& src, const SkinRect& srcRect, int dx, int dy);
    TColorRef Pixel(int x, int y) const;
    Bitmap24 ToBitmap() const;
    bool IsIndexed() const { return !indexed_.indices.empty(); }

private:
    int width_ = 0;
    int height_ = 0;
    Bitmap24 full_;
    IndexedPixels indexed_;
    std::array<std::array<uint8_t, 3>, 256> bgr_{};  // the palette in pixel byte order
};
