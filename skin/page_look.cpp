/*
 * Serves rectangles of a page picture from whatever pixels are in memory, fetching the rest from
 * the picture's file. Reads clip their rectangle, call Need to make the decoded pieces cover it,
 * then let CopyPart assemble it from the pieces with the pasted patches on top. The pieces are a
 * cache that const reads may refill; the patches exist only in memory and survive a Release.
 * SetSource has to come before KeepOnly or Release, which do nothing without a file.
 */
#include "skin/page_look.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "skin/bitmap_loader.h"

namespace {

// The product is taken in 64 bits, as the area of a large rectangle may not fit an int.
long long Area(const SkinRect& r) {
    return r.IsEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
}

bool Inside(const SkinRect& inner, const SkinRect& outer) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Pieces are disjoint, so they cover r when their parts of it add up to it.
template <typename Rects, typename RectOf>
bool CoveredBy(const Rects& rects, RectOf rectOf, const SkinRect& r) {
    long long covered = 0;
    for (const auto& item : rects)
        covered += Area(rectOf(item).Intersected(r));
    return covered == Area(r);
}

}  // namespace

// Cuts the plane into horizontal bands at every top and bottom edge, merges the spans within each
// band, and lengthens a piece downwards while its span stays the same. For example {0,0,10,10} and
// {5,5,15,15} give {0,0,10,5}, {0,5,15,10} and {5,10,15,15}. CoveredBy adds up areas, so it
// depends on the result having no overlaps.
std::vector<SkinRect> DisjointCover(const std::vector<SkinRect>& rects, const SkinRect& bounds) {
    std::vector<SkinRect> clipped;
    std::vector<int> ys;
    for (const SkinRect& r : rects) {
        const SkinRect c = r.Intersected(bounds);
        if (c.IsEmpty())
            continue;
        clipped.push_back(c);
        ys.push_back(c.top);
        ys.push_back(c.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<SkinRect> out;
    // Held as indices, because out may reallocate as it grows.
    std::vector<std::size_t> open;  // pieces of the band above, which the next may extend
    std::vector<std::pair<int, int>> spans;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = ys[k];
        const int y1 = ys[k + 1];
        spans.clear();
        for (const SkinRect& c : clipped) {
            // No edge lies inside a band, so a rectangle spans the band fully or misses it.
            if (c.top <= y0 && c.bottom >= y1)
                spans.emplace_back(c.left, c.right);
        }
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& s : spans) {
            // Spans that merely touch are joined too: 0-10 and 10-20 become 0-20.
            if (!merged.empty() && s.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, s.second);
            } else {
                merged.push_back(s);
            }
        }
        std::vector<std::size_t> next;
        for (const auto& span : merged) {
            // Plain names, not a structured binding: a lambda may not capture those.
            const int left = span.first;
            const int right = span.second;
            auto it = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
                return out[i].left == left && out[i].right == right && out[i].bottom == y0;
            });
            if (it != open.end()) {
                out[*it].bottom = y1;
                next.push_back(*it);
            } else {
                out.push_back({left, y0, right, y1});
                next.push_back(out.size() - 1);
            }
        }
        open = std::move(next);
    }
    return out;
}

PageLook::PageLook(Bitmap24 full) : width_(full.Width()), height_(full.Height()) {
    // Braced initializers run from left to right, so Bounds is read before full is moved from.
    if (!full.IsEmpty())
        pieces_.push_back(Piece{full.Bounds(), {}, std::move(full)});
}

PageLook::PageLook(IndexedPixels indexed)
    : width_(indexed.width), height_(indexed.height), indexed_(true), palette_(indexed.palette) {
    // Stored as blue, green, red so that CopyPart can copy three bytes per pixel as they are. With
    // 256 entries, any byte is a valid index.
    for (std::size_t i = 0; i < bgr_.size(); ++i) {
        const TColorRef c = palette_[i];
        bgr_[i] = {static_cast<uint8_t>(BlueOf(c)), static_cast<uint8_t>(GreenOf(c)),
                   static_cast<uint8_t>(RedOf(c))};
    }
    if (width_ > 0 && height_ > 0 && !indexed.indices.empty())
        pieces_.push_back(Piece{{0, 0, width_, height_}, std::move(indexed.indices), {}});
}

void PageLook::SetSource(const std::filesystem::path& file, int maxWidth, int maxHeight) {
    source_ = file;
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
}

void PageLook::KeepOnly(const std::vector<SkinRect>& rects) {
    if (source_.empty())
        return;
    // Without any usable rectangle keep_ is empty, which means the whole picture is kept.
    keep_ = DisjointCover(rects, {0, 0, width_, height_});
    // A whole picture in memory can be cut right away. Pieces of an earlier cut may lack pixels
    // the new rectangles need, so they are dropped and the next read decodes the file.
    if (pieces_.size() == 1 && pieces_[0].rect == SkinRect{0, 0, width_, height_}) {
        Crop();
    } else {
        Release();
    }
}

void PageLook::Release() {
    if (source_.empty())
        return;
    pieces_.clear();
    pieces_.shrink_to_fit();
    // Gives a file that could not be used before another chance at the next read.
    decodeFailed_ = false;
}

std::size_t PageLook::HeldBytes() const {
    std::size_t n = 0;
    for (const Piece& p : pieces_) {
        // A piece fills either indices or pixels, so adding both counts nothing twice.
        n += p.indices.size() + static_cast<std::size_t>(p.pixels.Stride()) *
                                    static_cast<std::size_t>(p.pixels.Height());
    }
    for (const Patch& p : patches_)
        n += static_cast<std::size_t>(p.pixels.Stride()) *
             static_cast<std::size_t>(p.pixels.Height());
    return n;
}

bool PageLook::Covers(const SkinRect& r) const {
    return CoveredBy(
        pieces_, [](const Piece& p) -> const SkinRect& { return p.rect; }, r);
}

// Patches are not considered, so the file may be decoded even where a patch hides its pixels. If
// decoding fails, the caller copies just the pieces and patches there are.
void PageLook::Need(const SkinRect& r) const {
    if (r.IsEmpty() || Covers(r))
        return;
    // Decoded again: only the kept rectangles when they are enough, else the whole.
    const bool whole = !pieces_.empty() || keep_.empty() ||
                       !CoveredBy(
                           keep_, [](const SkinRect& k) -> const SkinRect& { return k; }, r);
    Decode(whole);
}

bool PageLook::Decode(bool whole) const {
    if (source_.empty() || decodeFailed_)
        return false;
    auto decoded = LoadSkinLook(source_, maxWidth_, maxHeight_);
    // A file changed in size since it was loaded cannot stand in for it. Not tried again
    // on every draw; a Release tries again.
    if (!decoded || decoded->width_ != width_ || decoded->height_ != height_) {
        decodeFailed_ = true;
        return false;
    }
    Adopt(std::move(*decoded));
    if (!whole)
        Crop();
    return true;
}

// The palette and the indexed flag come along because the new pieces can be read only with them.
// Source, kept rectangles and patches stay as they are.
void PageLook::Adopt(PageLook&& decoded) const {
    indexed_ = decoded.indexed_;
    palette_ = decoded.palette_;
    bgr_ = decoded.bgr_;
    pieces_ = std::move(decoded.pieces_);
}

// The single piece must span the whole picture, since its rows are addressed with width_ and page
// coordinates; KeepOnly and Decode see to that.
void PageLook::Crop() const {
    if (keep_.empty() || pieces_.size() != 1)
        return;
    // Moved out first, so the old pixels outlive the clear while the new pieces are cut from them.
    const Piece whole = std::move(pieces_[0]);
    pieces_.clear();
    pieces_.reserve(keep_.size());
    for (const SkinRect& r : keep_) {
        Piece p{r, {}, {}};
        if (indexed_) {
            p.indices.resize(static_cast<std::size_t>(r.Width()) * r.Height());
            for (int y = r.top; y < r.bottom; ++y) {
                // With width_ 100 and r = {10,5,30,8}, row 6 is read from offset 610 and written
                // at offset 20.
                std::memcpy(p.indices.data() + static_cast<std::size_t>(y - r.top) * r.Width(),
                            whole.indices.data() + static_cast<std::size_t>(y) * width_ + r.left,
                            static_cast<std::size_t>(r.Width()));
            }
        } else {
            p.pixels = Bitmap24(r.Width(), r.Height());
            p.pixels.CopyFrom(whole.pixels, r, 0, 0);
        }
        pieces_.push_back(std::move(p));
    }
}

void PageLook::CopyPart(Bitmap24& dst, const SkinRect& r, int dx, int dy) const {
    for (const Piece& p : pieces_) {
        const SkinRect i = p.rect.Intersected(r);
        if (i.IsEmpty())
            continue;
        // The overlap keeps its distance from r's corner: if r starts at x = 20 and the overlap at
        // 25, it lands at dx + 5.
        const int ox = dx + i.left - r.left;
        const int oy = dy + i.top - r.top;
        if (indexed_) {
            for (int y = i.top; y < i.bottom; ++y) {
                const uint8_t* src = p.indices.data() +
                                     static_cast<std::size_t>(y - p.rect.top) * p.rect.Width() +
                                     (i.left - p.rect.left);
                uint8_t* out = dst.Row(oy + y - i.top) + ox * 3;
                for (int x = i.left; x < i.right; ++x, ++src, out += 3)
                    std::memcpy(out, bgr_[*src].data(), 3);
            }
        } else {
            dst.CopyFrom(p.pixels, i.Translated(-p.rect.left, -p.rect.top), ox, oy);
        }
    }
    // Comes after the pieces and in paste order, so the newest patch wins where several overlap.
    for (const Patch& p : patches_) {
        const SkinRect i = p.rect.Intersected(r);
        if (!i.IsEmpty()) {
            dst.CopyFrom(p.pixels, i.Translated(-p.rect.left, -p.rect.top), dx + i.left - r.left,
                         dy + i.top - r.top);
        }
    }
}

void PageLook::CopyTo(Bitmap24& dst, const SkinRect& rect) const {
    // Clipping to dst as well meets CopyPart's condition that dst holds all of r.
    const SkinRect r = rect.Intersected({0, 0, width_, height_}).Intersected(dst.Bounds());
    if (r.IsEmpty())
        return;
    Need(r);
    CopyPart(dst, r, r.left, r.top);
}

Bitmap24 PageLook::Part(const SkinRect& rect) const {
    // The result's (0, 0) is the corner of the clipped rectangle, not of rect, when rect starts
    // outside the picture.
    const SkinRect r = rect.Intersected({0, 0, width_, height_});
    Bitmap24 out(r.Width(), r.Height());
    if (out.IsEmpty())
        return out;
    Need(r);
    CopyPart(out, r, 0, 0);
    return out;
}

void PageLook::PasteFrom(const Bitmap24& src, const SkinRect& srcRect, int dx, int dy) {
    // The clipping of Bitmap24::CopyFrom.
    SkinRect s = srcRect.Intersected(src.Bounds());
    // What was cut off the source's left or top moves the target by the same amount, so the
    // remaining pixels keep their place.
    dx += s.left - srcRect.left;
    dy += s.top - srcRect.top;
    const SkinRect d{dx, dy, dx + s.Width(), dy + s.Height()};
    const SkinRect dc = d.Intersected({0, 0, width_, height_});
    if (dc.IsEmpty() || s.IsEmpty())
        return;
    // Skips source pixels that would land outside: ten columns pasted at dx = -3 start at source
    // column 3 and fill columns 0 to 6.
    s.left += dc.left - d.left;
    s.top += dc.top - d.top;
    Patch patch{dc, Bitmap24(dc.Width(), dc.Height())};
    patch.pixels.CopyFrom(src, {s.left, s.top, s.left + dc.Width(), s.top + dc.Height()}, 0, 0);
    // A control that changes its pictures again covers its earlier ones.
    std::erase_if(patches_, [&](const Patch& p) { return Inside(p.rect, dc); });
    // Older patches that are only partly covered remain, and their hidden part is painted over by
    // the order of the list.
    patches_.push_back(std::move(patch));
}

TColorRef PageLook::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    // Going through Part takes patches and palette into account, but each call builds a bitmap and
    // may decode the file; for many pixels, one Part is cheaper.
    const Bitmap24 one = Part({x, y, x + 1, y + 1});
    return one.Pixel(0, 0);
}

Bitmap24 PageLook::ToBitmap() const {
    // On a picture cut by KeepOnly this may bring the whole picture back into memory, where it
    // stays until the next Release or KeepOnly.
    return Part({0, 0, width_, height_});
}

void ApplyColorOverlay(Bitmap24& dst, const SkinRect& rect, const PageLook& mask, TColorRef key,
                       TColorRef color, int alpha) {
    const SkinRect r =
        rect.Intersected(dst.Bounds()).Intersected({0, 0, mask.Width(), mask.Height()});
    if (r.IsEmpty())
        return;
    // Only r is turned into 24-bit pixels. That bitmap starts at (0, 0), so r's corner is passed
    // along with it.
    ApplyColorOverlayAt(dst, r, mask.Part(r), r.left, r.top, key, color, alpha);
}
