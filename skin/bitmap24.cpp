/*
 * Stores 24-bit pixels in padded rows and implements the copies, fills and recolouring that work
 * directly on those bytes. Rectangle operations first clip to the bitmaps involved, then walk raw
 * row pointers, since Row itself checks nothing. CopyFrom does the clipping for CopySame, CutTo
 * and the slanted copy, while both overlay entry points share one blending loop. Colours travel as
 * TColorRef values and are split into blue, green and red bytes when written.
 */
#include "skin/bitmap24.h"

#include <algorithm>
#include <cstring>

Bitmap24::Bitmap24(int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    width_ = width;
    height_ = height;
    // Rounds the row up to a multiple of four: 5 pixels need 15 bytes, and (15 + 3) & ~3 gives 16.
    stride_ = (width * 3 + 3) & ~3;
    // Padding bytes start at zero too. This matters because the defaulted comparison covers the
    // whole buffer, so the copies and fills here write pixel bytes only.
    data_.assign(static_cast<std::size_t>(stride_) * height, 0);
}

TColorRef Bitmap24::Pixel(int x, int y) const {
    // The 0 returned outside is also the value of a black pixel, so a caller can't tell the two
    // apart.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t* p = Row(y) + x * 3;
    return MakeRgb(p[2], p[1], p[0]);
}

void Bitmap24::SetPixel(int x, int y, TColorRef color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p = Row(y) + x * 3;
    p[0] = static_cast<uint8_t>(BlueOf(color));
    p[1] = static_cast<uint8_t>(GreenOf(color));
    p[2] = static_cast<uint8_t>(RedOf(color));
}

// Keeps the top-left part and never enlarges. A real cut replaces the row buffer, so row pointers
// and wrapped images taken earlier become invalid.
void Bitmap24::CutTo(int maxWidth, int maxHeight) {
    const int w = (maxWidth > 0 && maxWidth < width_) ? maxWidth : width_;
    const int h = (maxHeight > 0 && maxHeight < height_) ? maxHeight : height_;
    if (w == width_ && h == height_)
        return;
    Bitmap24 cut(w, h);
    cut.CopyFrom(*this, {0, 0, w, h}, 0, 0);
    *this = std::move(cut);
}

// Built on the non-const buffer, so painting on the returned image changes this bitmap. The format
// has the same blue, green, red byte order as the rows.
QImage Bitmap24::Wrap() {
    if (IsEmpty())
        return QImage();
    return QImage(data_.data(), width_, height_, stride_, QImage::Format_BGR888);
}

Bitmap24 Bitmap24::FromImage(const QImage& image) {
    if (image.isNull())
        return Bitmap24();
    const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
    Bitmap24 out(rgb.width(), rgb.height());
    for (int y = 0; y < out.height_; ++y) {
        // Copies pixel bytes only, row by row, so the image's own row length need not equal this
        // stride.
        std::memcpy(out.Row(y), rgb.constScanLine(y), static_cast<std::size_t>(out.width_) * 3);
    }
    return out;
}

void Bitmap24::CopyFrom(const Bitmap24& src, const SkinRect& srcRect, int dx, int dy) {
    // If srcRect starts at column -2 and dx is 0, clipping moves s.left to 0 and dx to 2, so
    // source column 0 still lands where it would have without the clip.
    SkinRect s = srcRect.Intersected(src.Bounds());
    // Shift the destination by what the source clip removed, then clip it too.
    dx += s.left - srcRect.left;
    dy += s.top - srcRect.top;
    SkinRect d{dx, dy, dx + s.Width(), dy + s.Height()};
    const SkinRect dc = d.Intersected(Bounds());
    if (dc.IsEmpty() || s.IsEmpty())
        return;
    // The reverse correction: if d.left is -3 and the clip moves it to 0, the source start moves
    // three columns right as well.
    s.left += dc.left - d.left;
    s.top += dc.top - d.top;
    const std::size_t bytes = static_cast<std::size_t>(dc.Width()) * 3;
    for (int y = 0; y < dc.Height(); ++y) {
        // memmove, not memcpy, because src may be this same bitmap and the two ranges of a row may
        // overlap.
        std::memmove(Row(dc.top + y) + dc.left * 3, src.Row(s.top + y) + s.left * 3, bytes);
    }
}

void Bitmap24::CopySame(const Bitmap24& src, const SkinRect& rect) {
    CopyFrom(src, rect, rect.left, rect.top);
}

void Bitmap24::Fill(const SkinRect& rect, TColorRef color) {
    const SkinRect r = rect.Intersected(Bounds());
    if (r.IsEmpty())
        return;
    const uint8_t b = static_cast<uint8_t>(BlueOf(color));
    const uint8_t g = static_cast<uint8_t>(GreenOf(color));
    const uint8_t red = static_cast<uint8_t>(RedOf(color));
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = Row(y) + r.left * 3;
        for (int x = r.left; x < r.right; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = red;
        }
    }
}

// The shift shrinks linearly and reaches zero at area.bottom, one past the last row. With a height
// of 10 and a slant of 5, the top row moves by 5 and the last row by RoundHalfUp(0.5), which is 1.
void SlantedColumns(const SkinRect& area, int slantLeft, int slantRight, int y, int* left,
                    int* right) {
    const int h = area.Height();
    *left = area.left;
    *right = area.right;
    // Guards the divisions by h below; an area without height keeps its plain edges.
    if (h <= 0)
        return;
    if (slantLeft != 0) {
        *left = area.left + RoundHalfUp(static_cast<double>(slantLeft) * (area.bottom - y) / h);
    }
    if (slantRight != 0) {
        *right = area.right + RoundHalfUp(static_cast<double>(slantRight) * (area.bottom - y) / h);
    }
}

void CopySlanted(Bitmap24& dst, const Bitmap24& src, const SkinRect& rect, int slantLeft,
                 int slantRight) {
    if (slantLeft == 0 && slantRight == 0) {
        dst.CopySame(src, rect);
        return;
    }
    // Each row is a one-pixel-high copy with its own columns. A slant can carry them past the
    // sides of rect; CopySame then limits them to the bitmaps only.
    for (int y = rect.top; y < rect.bottom; ++y) {
        int l = 0;
        int r = 0;
        SlantedColumns(rect, slantLeft, slantRight, y, &l, &r);
        dst.CopySame(src, {l, y, r, y + 1});
    }
}

namespace {

// mask, when given, holds the pixel of (x, y) at (x - maskLeft, y - maskTop).
void Overlay(Bitmap24& dst, const SkinRect& rect, const Bitmap24* mask, int maskLeft, int maskTop,
             TColorRef key, TColorRef color, int alpha) {
    SkinRect r = rect.Intersected(dst.Bounds());
    // Limits the area to where the mask has pixels, in dst coordinates, so the mask pointer below
    // stays inside its rows.
    if (mask != nullptr)
        r = r.Intersected(mask->Bounds().Translated(maskLeft, maskTop));
    if (r.IsEmpty())
        return;
    // The weights add up to 255 but the sum is divided by 256, so results come out slightly low:
    // alpha 255 with a colour value of 200 gives 51000 >> 8 = 199.
    const int inv = 255 - alpha;
    const int cb = BlueOf(color) * alpha;
    const int cg = GreenOf(color) * alpha;
    const int cr = RedOf(color) * alpha;
    const uint8_t kb = static_cast<uint8_t>(BlueOf(key));
    const uint8_t kg = static_cast<uint8_t>(GreenOf(key));
    const uint8_t kr = static_cast<uint8_t>(RedOf(key));
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = dst.Row(y) + r.left * 3;
        const uint8_t* m =
            mask != nullptr ? mask->Row(y - maskTop) + (r.left - maskLeft) * 3 : nullptr;
        for (int x = r.left; x < r.right; ++x, p += 3) {
            bool match = false;
            if (m != nullptr) {
                match = m[0] == kb && m[1] == kg && m[2] == kr;
                m += 3;
            } else {
                // Without a mask the pixel's own colour decides, so a second pass may match fewer
                // pixels once the first has brightened them.
                match = p[0] <= 0x32 && p[1] <= 0x32 && p[2] <= 0x32;
            }
            if (!match)
                continue;
            p[0] = static_cast<uint8_t>((cb + inv * p[0]) >> 8);
            p[1] = static_cast<uint8_t>((cg + inv * p[1]) >> 8);
            p[2] = static_cast<uint8_t>((cr + inv * p[2]) >> 8);
        }
    }
}

}  // namespace

void ApplyColorOverlay(Bitmap24& dst, const SkinRect& rect, const Bitmap24* mask, TColorRef key,
                       TColorRef color, int alpha) {
    Overlay(dst, rect, mask, 0, 0, key, color, alpha);
}

void ApplyColorOverlayAt(Bitmap24& dst, const SkinRect& rect, const Bitmap24& mask, int maskLeft,
                         int maskTop, TColorRef key, TColorRef color, int alpha) {
    Overlay(dst, rect, &mask, maskLeft, maskTop, key, color, alpha);
}

void FillSpectrum(Bitmap24& dst, const SkinRect& rect) {
    const SkinRect r = rect.Intersected(dst.Bounds());
    if (r.IsEmpty() || rect.Width() <= 0)
        return;
    // The sweep is laid over the whole rectangle, then clipped.
    const float step = 768.0f / static_cast<float>(rect.Width());
    float phase = 0.0f;
    int segment = 0;
    // Starts at the unclipped left edge so that hidden columns still advance the phase. With a
    // width of 256 the step is 3: column 85 reaches 255, pure blue, and column 86 starts segment 1
    // at phase 3.
    for (int x = rect.left; x < rect.right; ++x) {
        const int e = static_cast<int>(phase);
        TColorRef c = 0;
        if (segment == 1) {
            c = MakeRgb(0, e, 255 - e);
        } else if (segment == 2) {
            c = MakeRgb(e, 255 - e, 0);
        } else {
            c = MakeRgb(255 - e, 0, e);
        }
        if (x >= r.left && x < r.right)
            dst.SetPixel(x, r.top, c);
        phase += step;
        // The three segments span 765 of the 768 units, so a wide sweep can enter segment 3 in its
        // last columns; that uses the first formula and is red again.
        if (phase > 255.0f) {
            phase -= 255.0f;
            ++segment;
        }
    }
    // The first visible row is finished by now and serves as the source for the others.
    const std::size_t bytes = static_cast<std::size_t>(r.Width()) * 3;
    for (int y = r.top + 1; y < r.bottom; ++y) {
        std::memcpy(dst.Row(y) + r.left * 3, dst.Row(r.top) + r.left * 3, bytes);
    }
}

void TintWhite(Bitmap24& dst, const SkinRect& rect, TColorRef color) {
    const SkinRect r = rect.Intersected(dst.Bounds());
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = dst.Row(y) + r.left * 3;
        for (int x = r.left; x < r.right; ++x, p += 3) {
            // The colour replaces the pixel outright, with no blending; a pixel of 230, 235, 255
            // matches, while one channel at 229 leaves it alone.
            if (p[0] >= 230 && p[1] >= 230 && p[2] >= 230) {
                p[0] = static_cast<uint8_t>(BlueOf(color));
                p[1] = static_cast<uint8_t>(GreenOf(color));
                p[2] = static_cast<uint8_t>(RedOf(color));
            }
        }
    }
}

void DrawKeyed(Bitmap24& dst, const Bitmap24& src, int dx, int dy, const SkinRect& clip,
               std::optional<TColorRef> key) {
    const SkinRect target =
        SkinRect{dx, dy, dx + src.Width(), dy + src.Height()}.Intersected(clip).Intersected(
            dst.Bounds());
    for (int y = target.top; y < target.bottom; ++y) {
        for (int x = target.left; x < target.right; ++x) {
            const TColorRef c = src.Pixel(x - dx, y - dy);
            // Without a key every pixel is drawn; with one, only an exact match of the whole
            // colour value is left out.
            if (key && c == *key)
                continue;
            dst.SetPixel(x, y, c);
        }
    }
}
