#include "skin/page_look.h"

#include <cstring>
#include <utility>

PageLook::PageLook(Bitmap24 full)
    : width_(full.Width()), height_(full.Height()), full_(std::move(full)) {}

PageLook::PageLook(IndexedPixels indexed)
    : width_(indexed.width), height_(indexed.height), indexed_(std::move(indexed)) {
    for (std::size_t i = 0; i < bgr_.size(); ++i) {
        const TColorRef c = indexed_.palette[i];
        bgr_[i] = {static_cast<uint8_t>(BlueOf(c)), static_cast<uint8_t>(GreenOf(c)),
                   static_cast<uint8_t>(RedOf(c))};
    }
}

void PageLook::CopyTo(Bitmap24& dst, const SkinRect& rect) const {
    if (!IsIndexed()) {
        dst.CopySame(full_, rect);
        return;
    }
    const SkinRect r = rect.Intersected({0, 0, width_, height_}).Intersected(dst.Bounds());
    if (r.IsEmpty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* src = indexed_.indices.data() + static_cast<std::size_t>(y) * width_;
        uint8_t* out = dst.Row(y) + r.left * 3;
        for (int x = r.left; x < r.right; ++x, out += 3)
            std::memcpy(out, bgr_[src[x]].data(), 3);
    }
}

void PageLook::PasteFrom(const Bitmap24& src, const SkinRect& srcRect, int dx, int dy) {
    if (IsIndexed()) {
        // A control's own picture may bring any colour: hold the whole picture from now on.
        full_ = ToBitmap();
        indexed_ = IndexedPixels{};
    }
    full_.CopyFrom(src, srcRect, dx, dy);
}

TColorRef PageLook::Pixel(int x, int y) const {
    if (!IsIndexed())
        return full_.Pixel(x, y);
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return indexed_.palette[indexed_.indices[static_cast<std::size_t>(y) * width_ + x]];
}

Bitmap24 PageLook::ToBitmap() const {
    if (!IsIndexed())
        return full_;
    Bitmap24 out(width_, height_);
    CopyTo(out, out.Bounds());
    return out;
}
