#pragma once
// A picture of a skin page (Normal, Over, Down, Disable, Hide, ColorMask). The engine only
// ever copies rectangles out of it into the work bitmap, so it is held as lightly as that
// allows:
// - pictures the skins store with a palette are kept as palette indices (a third of the
//   24-bit size) and turned into pixels one rectangle at a time;
// - a picture that knows its file may keep only some rectangles (the controls' parts of a
//   state picture) or nothing at all; a pixel it no longer holds is decoded again from the
//   file the first time it is asked for, so every rectangle keeps its meaning;
// - pictures a control brings (PasteFrom) are held as their own pieces on top.
#include <array>
#include <cstdint>
#include <filesystem>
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
    // COLORREF of a pixel; 0 outside the picture.
    TColorRef Pixel(int x, int y) const;
    // The pixels of rect (clipped to the picture) as a bitmap of that size.
    Bitmap24 Part(const SkinRect& rect) const;
    Bitmap24 ToBitmap() const;
    bool IsIndexed() const { return indexed_; }

    // The file the picture was decoded from, with the cut applied when loading it.
    void SetSource(const std::filesystem::path& file, int maxWidth, int maxHeight);
    // Keeps only the pixels inside these rectangles (and decodes only those after a
    // Release). Nothing changes for a picture without a source.
    void KeepOnly(const std::vector<SkinRect>& rects);
    // Drops the decoded pixels of a picture with a source; pasted pieces stay. The next
    // use decodes the file again.
    void Release();
    // Bytes of pixels held now (decoded and pasted).
    std::size_t HeldBytes() const;

private:
    // Disjoint rectangles of the decoded picture: indices for an indexed picture,
    // pixels otherwise.
    struct Piece {
        SkinRect rect;
        std::vector<uint8_t> indices;
        Bitmap24 pixels;
    };
    struct Patch {
        SkinRect rect;
        Bitmap24 pixels;
    };

    bool Covers(const SkinRect& r) const;
    // Makes sure every pixel of r is held, decoding the file again when it is not.
    void Need(const SkinRect& r) const;
    bool Decode(bool whole) const;
    void Crop() const;
    void Adopt(PageLook&& decoded) const;
    // Copies r (inside the picture) so that its top-left lands at (dx, dy) of dst, which
    // holds the whole of it.
    void CopyPart(Bitmap24& dst, const SkinRect& r, int dx, int dy) const;

    int width_ = 0;
    int height_ = 0;
    std::filesystem::path source_;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    std::vector<SkinRect> keep_;  // empty: the whole picture
    // Decoded state: filled lazily from source_ (hence mutable behind the const reads).
    mutable bool indexed_ = false;
    mutable std::vector<Piece> pieces_;
    mutable std::array<std::array<uint8_t, 3>, 256> bgr_{};  // the palette in pixel byte order
    mutable std::array<TColorRef, 256> palette_{};
    mutable bool decodeFailed_ = false;
    std::vector<Patch> patches_;  // in paste order, later ones on top
};

// Disjoint rectangles covering exactly the union of rects (clipped to bounds), row bands
// merged where they line up.
std::vector<SkinRect> DisjointCover(const std::vector<SkinRect>& rects, const SkinRect& bounds);

// ApplyColorOverlay with the mask held as a page picture.
void ApplyColorOverlay(Bitmap24& dst, const SkinRect& rect, const PageLook& mask, TColorRef key,
                       TColorRef color, int alpha);
