// Drawing a control into the work bitmap: its look, caption, kind decoration and partner.
#include "skin/skin.h"
#include "skin/skin_caption.h"

namespace skin_detail {

namespace {

using Look = const PageLook*;

// A state picture, or the normal one where the page has none.
Look StateOr(const TSkin* page, const std::unique_ptr<PageLook>& state) {
    return state ? state.get() : page->Normal.get();
}

// The first matching rule wins: hidden, checked, enabled with its mouse states, then disabled.
// Only Hide and Disable fall back to Normal; Down and Over may come back null, and CopyLook then
// leaves the work bitmap as it is.
Look LookOf(const TSkin* page, const TSkinButton* c, const TSkinArea& area) {
    if (!c->Visible)
        return StateOr(page, page->Hide);
    // Checked is tested before enabled, so a checked control keeps the Down look even while it is
    // disabled.
    if (c->Checked && !c->KeepLookWhenChecked)
        return page->Down.get();
    if (c->IsEffectivelyEnabled()) {
        // Pressed counts only together with Hovered.
        if (!area.Hovered)
            return page->Normal.get();
        if (area.Pressed)
            return page->Down.get();
        if (c->Kind == skCheckBox && c->NoHoverLook)
            return page->Normal.get();
        return page->Over.get();
    }
    return StateOr(page, page->Disable);
}

Look HiddenLook(const TSkin* page) {
    return StateOr(page, page->Hide);
}

void CopyLook(TSkin* page, Look look, const SkinRect& r) {
    if (look != nullptr)
        look->CopyTo(page->Work(), r);
}

void CopySlantedLook(TSkin* page, Look look, const SkinRect& r, int slantLeft, int slantRight) {
    if (look == nullptr)
        return;
    if (slantLeft == 0 && slantRight == 0) {
        look->CopyTo(page->Work(), r);
        return;
    }
    // Each row has its own column span on a slanted control, so the look is copied in strips one
    // pixel high.
    for (int y = r.top; y < r.bottom; ++y) {
        int left = 0;
        int right = 0;
        SlantedColumns(r, slantLeft, slantRight, y, &left, &right);
        look->CopyTo(page->Work(), {left, y, right, y + 1});
    }
}

// The operations that set the alpha mask it to 0..255; any other value, such as a negative one, is
// drawn as 100.
int OverlayAlphaOf(const TSkinButton* c) {
    return (c->OverlayAlpha >= 0 && c->OverlayAlpha <= 255) ? c->OverlayAlpha : 100;
}

void ApplyOverlayTo(TSkin* page, const TSkinButton* c, const SkinRect& r) {
    const int alpha = OverlayAlphaOf(c);
    // The mask is used only when it covers the whole Normal picture, because it is addressed with
    // the same page rectangle as the work bitmap. A smaller one is ignored and the overlay runs
    // without a mask.
    if (page->ColorMask && page->Normal && page->ColorMask->Width() >= page->Normal->Width() &&
        page->ColorMask->Height() >= page->Normal->Height()) {
        ApplyColorOverlay(page->Work(), r, *page->ColorMask, c->OverlayKey, c->FillColor, alpha);
    } else {
        ApplyColorOverlay(page->Work(), r, nullptr, c->OverlayKey, c->FillColor, alpha);
    }
}

void DrawSwatch(TSkin* page, const TSkinButton* c) {
    if (!c->Visible)
        return;
    // Spectrum outranks the tint, and the tint outranks the plain fill. With kNoColor and neither
    // flag the look stays as drawn.
    if (c->Spectrum) {
        FillSpectrum(page->Work(), c->TextRect);
    } else if (c->TintWhite) {
        ::TintWhite(page->Work(), c->TextRect, c->FillColor);
    } else if (c->FillColor != kNoColor) {
        page->Work().Fill(c->TextRect, c->FillColor);
    }
}

// The value part always shows Normal, while each arrow part takes its look from its own hover and
// press state, so one arrow can light up alone.
void DrawSpinBox(TSkin* page, TSkinButton* c) {
    CopyLook(page, page->Normal.get(), c->ValuePart);
    CopyLook(page, LookOf(page, c, c->UpPart), c->UpPart);
    CopyLook(page, LookOf(page, c, c->DownPart), c->DownPart);
    DrawCaption(page, c);
}

// Without a mark rectangle the fill runs from the left or top edge of the track to the middle of
// the thumb: track left 10, thumb left 50 and width 20 give 10..60. With one, the mark is a
// fixed-size rectangle placed relative to the thumb, or to the position point when no thumb is
// shown.
SkinRect TrackFillRect(const TSkinButton* c) {
    const SkinRect& m = c->MarkRect;
    const TSkinArea& t = c->TrackArea;
    const TSkinArea& th = c->ThumbArea;
    if (m.right <= m.left || m.bottom <= m.top) {
        if (!c->Vertical) {
            const int x = c->ShowThumb ? th.left + th.Width() / 2 : c->PositionPointX;
            return {t.left, t.top, x, t.bottom};
        }
        const int y = c->ShowThumb ? th.top + th.Height() / 2 : c->PositionPointY;
        return {t.left, t.top, t.right, y};
    }
    const int baseX = c->ShowThumb ? th.left : c->PositionPointX;
    const int baseY = c->ShowThumb ? th.top : c->PositionPointY;
    const int left = baseX + m.left;
    const int top = (c->ThumbSide == 0 || c->ThumbSide == 2) ? baseY + m.top : baseY - m.top;
    return {left, top, left + m.Width(), top + m.Height()};
}

void DrawTrackBar(TSkin* page, TSkinButton* c) {
    // Normal goes down first to wipe the previous fill and thumb; the fill and then the thumb are
    // painted over it, so this order matters.
    CopyLook(page, page->Normal.get(), c->TrackArea);
    const bool enabled = c->IsEffectivelyEnabled();
    if (enabled || c->ThumbWhenDisabled) {
        CopyLook(page, page->Down.get(), TrackFillRect(c));
        if (c->ShowThumb) {
            // Pictures lie in pairs, enabled then disabled, one pair per side: side 1 uses index 2
            // when enabled and 3 when disabled. A missing disabled picture is replaced by the
            // enabled one.
            int index = c->ThumbSide * 2 + (enabled ? 0 : 1);
            if (!page->ArrowBitmaps[index] && !enabled && c->ThumbWhenDisabled) {
                index = c->ThumbSide * 2;
            }
            if (page->ArrowBitmaps[index]) {
                DrawKeyed(page->Work(), *page->ArrowBitmaps[index], c->ThumbArea.left,
                          c->ThumbArea.top, c->ThumbArea, page->ArrowKeys[index]);
            }
        }
    }
    DrawCaption(page, c);
}

int ProgressPercentUp(const TSkinButton* c) {
    int range = c->BarMax - c->BarMin;
    if (range <= 0)
        range = 1;
    const long long pos =
        std::clamp(c->BarPosition, std::min(c->BarMin, c->BarMax), std::max(c->BarMin, c->BarMax)) -
        static_cast<long long>(c->BarMin);
    long long p = (pos * 100 + range - 1) / range;
    return static_cast<int>(std::clamp<long long>(p, 0, 100));
}

void DrawProgressBar(TSkin* page, TSkinButton* c) {
    const int p = ProgressPercentUp(c);
    // The unfilled share is cut off the full area: at 25 percent of a 200 pixel width, 150 columns
    // go and the left 50 remain, or the right 50 with FromFarEnd. A tall bar fills from the
    // bottom, or from the top with FromFarEnd.
    SkinRect bar = c->HitArea;
    if (bar.Height() > bar.Width()) {
        const int r = (100 - p) * bar.Height() / 100;
        if (c->FromFarEnd) {
            bar.bottom -= r;
        } else {
            bar.top += r;
        }
    } else {
        const int r = (100 - p) * bar.Width() / 100;
        if (c->FromFarEnd) {
            bar.left += r;
        } else {
            bar.right -= r;
        }
    }
    CopyLook(page, page->Normal.get(), c->Rect);
    // The Over look appears only above the threshold: with 80, 80 percent still draws Down and 81
    // draws Over.
    CopyLook(page, (c->OverThreshold < p ? page->Over : page->Down).get(), bar);
    if (!c->Caption.isEmpty()) {
        DrawOutlinedText(page, c->HitArea, c->Caption, c->Fonts[FontIndexFor(c)]);
    }
}

void DrawPartner(TSkin* page, TSkinButton* c) {
    // LinkControls sets Partner with PartnerName; controls live as long as their page.
    TSkinButton* partner = c->PartnerName.isEmpty() ? nullptr : c->Partner;
    if (partner == nullptr)
        return;
    Look look = nullptr;
    // The state comes from this control, but whether a check shows as Down is the partner's
    // setting. A disabled control gives its partner the Normal look, not Disable.
    if (c->Checked && !partner->KeepLookWhenChecked) {
        look = page->Down.get();
    } else if (!c->IsEffectivelyEnabled() || !c->HitArea.Hovered) {
        look = page->Normal.get();
    } else if (c->HitArea.Pressed) {
        look = page->Down.get();
    } else {
        look = page->Over.get();
    }
    CopyLook(page, look, c->PartnerRect);
    if (c->Kind == skColorOverlay)
        ApplyOverlayTo(page, c, c->PartnerRect);
    if (!partner->Caption.isEmpty()) {
        DrawText(page, partner->TextRect, partner->Caption, partner->Fonts[FontIndexFor(c)],
                 partner->Alignment, partner->WordWrap);
    }
    // Draw marked only the control's own rectangle, so the partner's has to be marked here to
    // reach the screen.
    page->MarkDirty(c->PartnerRect);
}

void Draw(TSkin* page, TSkinButton* c, bool hiding) {
    if (page == nullptr || c == nullptr || !page->Normal || page->PendingDelete)
        return;
    // LoadPicture writes a picture straight into the work bitmap; drawing a look here would wipe
    // it out.
    if (c->Kind == skPicture)
        return;
    if (!c->Visible && !c->PaintWhenHidden && !hiding)
        return;
    page->MarkDirty(c->Rect);

    // These kinds are assembled from several parts, so when hidden they get one plain look over
    // the whole rectangle instead. The other kinds find their hidden look through LookOf.
    const bool plainWhenHidden =
        c->Kind == skSpinBox || c->Kind == skTrackBar || c->Kind == skProgressBar;
    if (!c->Visible && plainWhenHidden) {
        CopyLook(page, HiddenLook(page), c->Rect);
    } else if (c->Kind == skSpinBox) {
        DrawSpinBox(page, c);
    } else if (c->Kind == skTrackBar) {
        DrawTrackBar(page, c);
    } else if (c->Kind == skProgressBar) {
        DrawProgressBar(page, c);
    } else {
        // Swatch and overlay must follow the look, since they colour what is already in the work
        // bitmap.
        CopySlantedLook(page, LookOf(page, c, c->HitArea), c->Rect, c->SlantLeft, c->SlantRight);
        DrawCaption(page, c);
        if (c->Kind == skColorSwatch)
            DrawSwatch(page, c);
        if (c->Kind == skColorOverlay)
            ApplyOverlayTo(page, c, c->HitArea);
    }
    DrawPartner(page, c);
}

}  // namespace

void DrawControl(TSkin* page, TSkinButton* c) {
    Draw(page, c, false);
}
void DrawControlHiding(TSkin* page, TSkinButton* c) {
    Draw(page, c, true);
}

void Redraw(TSkin* page, TSkinButton* c) {
    DrawControl(page, c);
    Flush(page, false);
}

}  // namespace skin_detail
