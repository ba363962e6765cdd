// The control kinds: their Make/Set operations, geometry and click rules.
#include <QString>

#include "platform/system/paths.h"
#include "skin/bitmap_loader.h"
#include "skin/skin.h"

using namespace skin_detail;

namespace skin_detail {

// Turns TrackPosition into the place of the thumb and the position point. Only the coordinate
// along the track changes; the other keeps what MakeTrackBar gave it. Call it after every change
// of TrackPosition, since drawing reads the geometry and not the position.
void PlaceThumb(TSkinButton* c) {
    const SkinRect& t = c->TrackArea;
    const bool thumb = c->ShowThumb;
    // An empty range would divide by zero below. The thumb collapses to no size instead, and
    // HitTestArea never hits an area without size.
    if (c->TrackMin >= c->TrackMax || (thumb && c->ThumbArea.IsEmpty())) {
        if (thumb) {
            c->ThumbArea.SetRect(
                {c->ThumbArea.left, c->ThumbArea.top, c->ThumbArea.left, c->ThumbArea.top});
        }
        return;
    }
    const int tw = thumb ? c->ThumbWidth : 0;
    const int th = thumb ? c->ThumbHeight : 0;
    // Reversal mirrors the value within its range: in 0..10, position 3 is placed like 7.
    const int v = c->Reversed ? c->TrackMax + c->TrackMin - c->TrackPosition : c->TrackPosition;
    // The thumb's own length is not part of the travel, so it stays inside the track at both ends.
    // With a track 110 wide, a thumb of 10 and range 0..10, position 3 lies at 3 * 100 / 10 = 30.
    const int travel = c->Vertical ? t.Height() - th : t.Width() - tw;
    const int offset =
        RoundHalfUp(static_cast<double>(v - c->TrackMin) * travel / (c->TrackMax - c->TrackMin));
    // A vertical track counts upward: the minimum is at the bottom, so the offset is taken off the
    // bottom edge.
    if (c->Vertical) {
        const int bottom = t.bottom - offset;
        if (thumb)
            c->ThumbArea.SetRect({c->ThumbArea.left, bottom - th, c->ThumbArea.right, bottom});
        c->PositionPointY = t.bottom - th - offset;
    } else {
        const int left = t.left + offset;
        if (thumb)
            c->ThumbArea.SetRect({left, c->ThumbArea.top, left + tw, c->ThumbArea.bottom});
        c->PositionPointX = left;
    }
}

// The inverse of PlaceThumb, treating the point as the middle of the thumb. It changes nothing in
// the control, and returns false without writing the position when the range is empty.
bool ComputePosition(const TSkinButton* c, int x, int y, int* position) {
    if (c->TrackMin >= c->TrackMax)
        return false;
    const SkinRect& t = c->TrackArea;
    const int half = c->ShowThumb ? (c->Vertical ? c->ThumbHeight : c->ThumbWidth) / 2 : 0;
    // Half a thumb is left out at each end, where its middle cannot go. For a track 0..110 with a
    // thumb of 10 the usable span is 5..105; x = 35 is 30 of 100, which in range 0..10 gives 3,
    // the position PlaceThumb draws at 30..40.
    const int start = (c->Vertical ? t.top : t.left) + half;
    const int end = (c->Vertical ? t.bottom : t.right) - half;
    int length = end - start;
    const int coord = std::clamp(c->Vertical ? y : x, start, std::max(start, end));
    const int distance = c->Vertical ? end - coord : coord - start;
    // A thumb as long as the track leaves no span. The length of 1 prevents a division by zero,
    // and the final clamp keeps the result in range.
    if (length <= 0)
        length = 1;
    const int v = RoundHalfUp(static_cast<double>(distance) * (c->TrackMax - c->TrackMin) / length);
    *position = c->Reversed ? c->TrackMax - v : c->TrackMin + v;
    *position = std::clamp(*position, c->TrackMin, c->TrackMax);
    return true;
}

// Returns true only when the position really changed, which ClickIsDue passes on, so a click on
// the current position does not count.
bool PositionFromPoint(TSkinButton* c, int x, int y) {
    int position = 0;
    if (!ComputePosition(c, x, y, &position) || position == c->TrackPosition)
        return false;
    c->TrackPosition = position;
    PlaceThumb(c);
    return true;
}

void SetSpinValueInternal(TSkinButton* c, int value, const QString& text) {
    if (c->Kind != skSpinBox)
        return;
    // The limits are sorted first because std::clamp needs them in order, and callers may pass
    // them either way round.
    c->SpinValue =
        std::clamp(value, std::min(c->SpinMin, c->SpinMax), std::max(c->SpinMin, c->SpinMax));
    // The text is used only when the number is not shown. ClickIsDue passes an empty text, so an
    // arrow click then clears the caption until SetSpinValue supplies another.
    c->Caption = c->ShowNumber ? QString::number(c->SpinValue) : text;
}

void SetBarPositionInternal(TSkinButton* c, int position, bool forced) {
    // Forced is for calls where the range or the percent setting may have changed, so the caption
    // must be rebuilt even for the same position.
    if (!forced && position == c->BarPosition)
        return;
    // The position is stored as given; the clamping to the range happens here for the caption and
    // in ProgressPercentUp for the bar.
    c->BarPosition = position;
    if (!c->ShowPercent) {
        c->Caption.clear();
    } else if (position < 0) {
        c->Caption = QStringLiteral("?");
    } else {
        int range = c->BarMax - c->BarMin;
        if (range <= 0)
            range = 1;
        const long long clamped =
            std::clamp(position, std::min(c->BarMin, c->BarMax), std::max(c->BarMin, c->BarMax));
        // The caption rounds down while the bar rounds up: 199 of 0..200 reads 99% although the
        // bar is drawn full. The number reaches 100% only at the maximum.
        const long long percent =
            std::clamp<long long>((clamped - c->BarMin) * 100 / range, 0, 100);
        c->Caption = QString::number(percent) + QLatin1Char('%');
    }
}

// Carries out what a click does to the control's own value and returns whether it counts as a
// click. It uses up the click flags of the parts, so calling it twice for one release does not
// step twice.
bool ClickIsDue(TSkin* page, TSkinButton* c) {
    switch (c->Kind) {
        case skCheckBox:
            // A negative group means an independent box that toggles. In a group, clicking the
            // checked member does nothing, so it cannot be switched off by its own click.
            if (c->Group < 0) {
                SetChecked(page, c->Name, !c->Checked);
                return true;
            }
            if (c->Checked)
                return false;
            SetChecked(page, c->Name, true);
            return true;
        case skSpinBox: {
            const bool value = c->ValuePart.Clicked;
            const bool up = c->UpPart.Clicked;
            const bool down = c->DownPart.Clicked;
            c->ValuePart.Clicked = c->UpPart.Clicked = c->DownPart.Clicked = false;
            c->ValueClicked = false;
            // ValueClicked lets a click on the value be told apart from an arrow step; it is reset
            // on each click.
            if (value) {
                c->ValueClicked = true;
                return true;
            }
            // An arrow at its limit neither changes the value nor counts as a click.
            if (up && c->SpinValue + 1 <= c->SpinMax) {
                SetSpinValueInternal(c, c->SpinValue + 1, QString());
                return true;
            }
            if (down && c->SpinValue - 1 >= c->SpinMin) {
                SetSpinValueInternal(c, c->SpinValue - 1, QString());
                return true;
            }
            return false;
        }
        case skTrackBar: {
            const bool track = c->TrackArea.Clicked;
            const bool dragged = c->Dragged;
            c->TrackArea.Clicked = false;
            c->Dragged = false;
            if (dragged) {
                const bool changed = PositionFromPoint(c, c->LastX, c->LastY);
                // PositionFromPoint leaves the thumb alone when the position is unchanged, so once
                // the button is up or the page inactive the thumb is put at the stored position
                // here.
                if (!page->EventDown || !page->EventActive)
                    PlaceThumb(c);
                return changed;
            }
            // A click on the bare track jumps straight to the point under the cursor.
            if (track)
                return PositionFromPoint(c, c->LastX, c->LastY);
            return false;
        }
        case skProgressBar:
        case skPicture:
            return false;
        default:
            return true;
    }
}

}  // namespace skin_detail

namespace {

// A part area of the old kind must not stay captured under the new one.
void SetKind(TSkinButton* c, TSkinControlKind kind) {
    if (c->Kind != kind)
        c->CapturedPart = nullptr;
    c->Kind = kind;
}

}  // namespace

// Like the other Make functions here, this sets the control up without drawing it; the caller has
// to draw. An unknown name is ignored.
void MakeCheckBox(TSkin* page, const QString& name, int group, bool noHoverLook) {
    if (TSkinButton* c = FindControl(page, name)) {
        SetKind(c, skCheckBox);
        c->Group = group;
        c->NoHoverLook = noHoverLook;
    }
}

void MakeCheckBoxes(TSkin* page, const QString* names, int count, int group) {
    for (int i = 0; names != nullptr && i < count; ++i)
        MakeCheckBox(page, names[i], group, false);
}

void MakeColorSwatch(TSkin* page, const QString& name, bool tintWhite) {
    if (TSkinButton* c = FindControl(page, name)) {
        SetKind(c, skColorSwatch);
        c->TintWhite = tintWhite;
    }
}

void SetSwatchSpectrum(TSkin* page, const QString& name, bool on) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr || c->Spectrum == on)
        return;
    c->Spectrum = on;
    Redraw(page, c);
}

void MakeColorOverlay(TSkin* page, const QString& name, TColorRef keyColor, int alpha) {
    if (TSkinButton* c = FindControl(page, name)) {
        SetKind(c, skColorOverlay);
        c->OverlayKey = keyColor;
        // Only the low eight bits are kept: 256 becomes 0 and -1 becomes 255.
        c->OverlayAlpha = alpha & 255;
    }
}

void SetOverlayColor(TSkin* page, const QString& name, TColorRef colour, int alpha, bool flush) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    // Nothing would look different, so both the drawing and the flush are skipped. A swatch
    // showing the spectrum does not qualify, as setting a colour must end the spectrum.
    if (c->Kind == skColorOverlay && c->FillColor == colour && c->OverlayAlpha == (alpha & 255) &&
        !c->Spectrum) {
        return;
    }
    c->FillColor = colour;
    c->Spectrum = false;
    c->OverlayAlpha = alpha & 255;
    DrawControl(page, c);
    // Without the flush a caller can change several controls and show them together.
    if (flush)
        Flush(page, false);
}

void MakeSpinBox(TSkin* page, const QString& name, int min, int max, int value, bool showNumber,
                 const QString& text) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    SetKind(c, skSpinBox);
    c->SpinMin = min;
    c->SpinMax = max;
    c->ShowNumber = showNumber;
    c->Alignment = 0;
    c->ValuePart.SetRect(c->HitArea);
    c->UpPart.SetRect(c->HitArea);
    c->DownPart.SetRect(c->HitArea);
    // A text rectangle as wide as the control leaves no room for arrows, so 16 columns on the
    // right are taken for them. Otherwise the text's right edge, which the page's control line can
    // set, is where the arrows begin.
    if (c->TextRect.left == c->Rect.left && c->TextRect.right == c->Rect.right) {
        c->ValuePart.right = c->ValuePart.right - 16;
        c->TextRect = c->ValuePart;
    } else {
        c->ValuePart.right = c->TextRect.right;
    }
    // An odd height gives the extra row to the upper arrow: a height of 21 from 0 splits at 11.
    const int split = c->HitArea.bottom - c->HitArea.Height() / 2;
    c->UpPart.left = c->ValuePart.right;
    c->UpPart.bottom = split;
    c->DownPart.left = c->ValuePart.right;
    c->DownPart.top = split;
    // Must come after the kind and limits are set, because it refuses other kinds and clamps to
    // those limits.
    SetSpinValueInternal(c, value, text);
}

void SetSpinValue(TSkin* page, const QString& name, int value, const QString& text) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    SetSpinValueInternal(c, value, text);
    Redraw(page, c);
}

void MakeTrackBar(TSkin* page, const QString& name, int min, int max, int position, bool reversed,
                  bool showThumb, bool thumbSide, int markLeft, int markTop, int markRight,
                  int markBottom, bool thumbWhenDisabled) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    const bool horizontal = c->Rect.Width() >= c->Rect.Height();
    // Sides 0 and 1 belong to horizontal bars, 2 and 3 to vertical ones. The side selects a pair
    // in kArrowBitmapNames, whose enabled picture gives the thumb its size.
    c->ThumbSide = horizontal ? (thumbSide ? 1 : 0) : (thumbSide ? 3 : 2);
    const Bitmap24* arrow = page->ArrowBitmaps[c->ThumbSide * 2].get();
    c->ThumbWidth = arrow != nullptr ? arrow->Width() : 0;
    c->ThumbHeight = arrow != nullptr ? arrow->Height() : 0;
    SetKind(c, skTrackBar);
    c->TrackMin = min;
    c->TrackMax = max;
    c->Reversed = reversed;
    c->MarkRect = {markLeft, markTop, markRight, markBottom};
    c->ThumbWhenDisabled = thumbWhenDisabled;
    c->Vertical = c->Rect.Width() < c->Rect.Height();
    // A missing picture, or one larger than the control, turns the thumb off; the bar then works
    // with the position point alone.
    c->ShowThumb = showThumb && c->ThumbWidth > 0 && c->ThumbHeight > 0 &&
                   c->ThumbWidth <= c->Rect.Width() && c->ThumbHeight <= c->Rect.Height();
    if (!c->ShowThumb) {
        c->ThumbWidth = 0;
        c->ThumbHeight = 0;
    }
    c->TrackArea.SetRect(c->HitArea);
    const SkinRect& t = c->TrackArea;
    if (!c->ShowThumb) {
        // Without a visible thumb the whole track acts as the thumb, so a press anywhere on it can
        // start a drag.
        c->ThumbArea.SetRect(t);
    } else {
        c->ThumbArea.SetRect({t.left, t.top, t.left, t.top});
        if (c->Vertical) {
            // The thumb must fit fully across the track, but only half its length has to fit along
            // it. Otherwise its area stays empty, and PlaceThumb leaves it so.
            if (c->ThumbWidth <= t.Width() && c->ThumbHeight / 2 <= t.Height()) {
                c->ThumbArea.SetRect(
                    {t.left, t.top, t.left + c->ThumbWidth, t.top + c->ThumbHeight});
            }
        } else if (c->ThumbWidth / 2 <= t.Width() && c->ThumbHeight <= t.Height()) {
            c->ThumbArea.SetRect({t.left, t.top, t.left + c->ThumbWidth, t.top + c->ThumbHeight});
        }
    }
    // PlaceThumb moves only the coordinate along the track, so the other one needs its starting
    // value from here.
    c->PositionPointX = c->ThumbArea.left;
    c->PositionPointY = c->ThumbArea.top;
    c->TrackPosition = std::clamp(position, std::min(min, max), std::max(min, max));
    PlaceThumb(c);
}

void SetTrackBarPosition(TSkin* page, const QString& name, int position) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    c->TrackPosition = std::clamp(position, std::min(c->TrackMin, c->TrackMax),
                                  std::max(c->TrackMin, c->TrackMax));
    // The thumb must be placed before the redraw, which paints it where its area says.
    PlaceThumb(c);
    Redraw(page, c);
}

void MakeProgressBar(TSkin* page, const QString& name, int min, int max, int position,
                     int overThreshold, bool showPercent, bool fromFarEnd) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    SetKind(c, skProgressBar);
    c->FromFarEnd = fromFarEnd;
    c->ShowPercent = showPercent;
    c->OverThreshold = overThreshold;
    c->BarMin = min;
    c->BarMax = max;
    // Forced, because the caption has to be built even if the position equals the one already
    // stored.
    SetBarPositionInternal(c, position, true);
}

void SetBarRange(TSkin* page, const QString& name, int min, int max, int position) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    c->BarMin = min;
    c->BarMax = max;
    SetBarPositionInternal(c, position, true);
    Redraw(page, c);
}

void SetBarPosition(TSkin* page, const QString& name, int position) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr || position == c->BarPosition)
        return;
    SetBarPositionInternal(c, position, false);
    Redraw(page, c);
}

void MakePicture(TSkin* page, const QString& name, const QString& areaName) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    if (TSkinButton* area = FindControl(page, areaName)) {
        // The second control serves only as a template: it is hidden, and its hit area becomes the
        // part of the picture file to show. Without it the source stays empty and LoadPicture
        // starts at the picture's top left corner.
        area->Visible = false;
        c->PictureSource = area->HitArea;
    } else {
        c->PictureSource = {};
    }
    SetKind(c, skPicture);
    // A disabled control cannot be pressed, so the picture does not react to the button.
    c->Enabled = false;
}

void LoadPicture(TSkin* page, const QString& name, const std::filesystem::path& folder,
                 const QString& fileName) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr || c->Kind != skPicture || !page->Normal || page->Work().IsEmpty()) {
        return;
    }
    const std::filesystem::path path = plat::JoinRelative(folder, fileName.toStdString());
    if (path == c->PictureFile)
        return;
    // Remembered before loading, so the same file is not decoded again on the next call, even if
    // it could not be loaded.
    c->PictureFile = path;
    SkinRect dest = c->HitArea;
    const auto picture = LoadSkinBitmap(path);
    if (picture) {
        SkinRect src = c->PictureSource;
        // An empty source, or one starting beyond the size of the target, is replaced by a
        // rectangle of the target's size at the picture's corner.
        if (src.IsEmpty() || src.left >= dest.Width() || src.top >= dest.Height()) {
            src = {0, 0, dest.Width(), dest.Height()};
        }
        if (picture->Width() < dest.Width())
            dest.right = dest.left + picture->Width();
        if (picture->Height() < dest.Height())
            dest.bottom = dest.top + picture->Height();
        // Nothing is scaled. A source narrower than the target shrinks the target; one reaching
        // past the picture is shifted back: 60..140 in a picture 100 wide becomes 20..100. The
        // height follows the same rules.
        if (src.Width() < dest.Width()) {
            dest.right = dest.left + src.Width();
        } else if (src.right > picture->Width()) {
            src = src.Translated(picture->Width() - src.right, 0);
        }
        if (src.Height() < dest.Height()) {
            dest.bottom = dest.top + src.Height();
        } else if (src.bottom > picture->Height()) {
            src = src.Translated(0, picture->Height() - src.bottom);
        }
        page->Work().CopyFrom(*picture,
                              {src.left, src.top, src.left + dest.Width(), src.top + dest.Height()},
                              dest.left, dest.top);
    } else {
        // Without a picture the page background is restored, which removes the one shown before.
        page->Normal->CopyTo(page->Work(), dest);
    }
    page->MarkDirty(dest);
    // Draw skips pictures, so the change is marked and flushed here directly.
    Flush(page, true);
}
