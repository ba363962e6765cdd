// Hit testing and the mouse state machine of a control and its part areas.
#include "skin/skin.h"

namespace skin_detail {

namespace {

// Moves one area through hover, press and release and returns whether its state changed. While a
// part is captured the other parts are skipped, but the whole-control area is still updated. The
// area must belong to the control, because its address may be kept in CapturedPart.
bool UpdateArea(TSkinButton* c, TSkinArea& area, int x, int y, bool down, bool active) {
    if (c->CapturedPart != nullptr && &area != &c->HitArea && &area != c->CapturedPart) {
        return false;
    }
    bool changed = false;
    const bool enabled = c->IsEffectivelyEnabled();
    // A disabled control still hovers when it is Truncated, but the press branch below requires it
    // to be enabled.
    const bool hit =
        active && c->Visible && (enabled || c->Truncated) && HitTestArea(c, area, x, y);
    if (hit) {
        if (!area.Hovered) {
            area.Hovered = true;
            changed = true;
        }
        if (area.Pressed) {
            // A click is completed only by a release over an area that is both pressed and held.
            if (!down && area.Held) {
                area.Held = false;
                area.Pressed = false;
                area.Clicked = true;
                changed = true;
            }
        } else if (down && enabled) {
            area.Pressed = true;
            area.Held = true;
            changed = true;
        }
    } else {
        if (area.Pressed || area.Hovered) {
            area.Pressed = false;
            area.Hovered = false;
            changed = true;
        }
        // Held outlives leaving the area while the button stays down. This lets the thumb keep
        // following a cursor that has strayed off it, and returning with the button down presses
        // the area again.
        if (!down || !active)
            area.Held = false;
    }
    if (&area != &c->HitArea) {
        if (area.Held && c->CapturedPart == nullptr) {
            c->CapturedPart = &area;
        } else if (c->CapturedPart == &area && !area.Held) {
            c->CapturedPart = nullptr;
        }
    }
    return changed;
}

// While the thumb holds the mouse it follows the cursor; returns whether it moved.
bool DragThumb(TSkinButton* c, int x, int y, bool down, bool active) {
    if (!c->ThumbArea.Held)
        return false;
    const SkinRect before = c->ThumbArea;
    const int beforeX = c->PositionPointX;
    const int beforeY = c->PositionPointY;
    const SkinRect& t = c->TrackArea;
    if (c->ShowThumb && !c->ThumbArea.IsEmpty()) {
        const int w = c->ThumbArea.Width();
        const int h = c->ThumbArea.Height();
        if (c->Vertical) {
            // The thumb is centred on the cursor and kept inside the track: track 0..100, thumb
            // height 20 and y 95 give top 80, not 85. The inner max keeps the bounds in order when
            // the thumb is longer than the track, as std::clamp requires.
            const int top = std::clamp(y - h / 2, t.top, std::max(t.top, t.bottom - h));
            c->ThumbArea.SetRect({c->ThumbArea.left, top, c->ThumbArea.right, top + h});
        } else {
            const int left = std::clamp(x - w / 2, t.left, std::max(t.left, t.right - w));
            c->ThumbArea.SetRect({left, c->ThumbArea.top, left + w, c->ThumbArea.bottom});
        }
    } else {
        c->PositionPointX = std::clamp(x, t.left, std::max(t.left, t.right - 1));
        c->PositionPointY = std::clamp(y, t.top, std::max(t.top, t.bottom - 1));
    }
    int position = 0;
    if (ComputePosition(c, x, y, &position)) {
        // PlaceThumb works from TrackPosition, so the new value is put in only for the call. The
        // stored position stays until ClickIsDue takes the drag over through Dragged.
        const int stored = c->TrackPosition;
        c->TrackPosition = position;
        PlaceThumb(c);  // snap to the place of the position under the cursor
        c->TrackPosition = stored;
        if (position != stored)
            c->Dragged = true;
    }
    if (down && active) {
        c->HitArea.Held = true;
        c->HitArea.Clicked = c->Dragged;
    }
    // Compared after snapping, so cursor movement within one step reports no change.
    return before != c->ThumbArea.Rect() || beforeX != c->PositionPointX ||
           beforeY != c->PositionPointY;
}

}  // namespace

bool HitTestArea(const TSkinButton* c, const SkinRect& area, int x, int y) {
    if (area.left == area.right || area.top == area.bottom)
        return false;
    if (c->IsSlanted()) {
        if (y < area.top || y >= area.bottom)
            return false;
        int l = 0;
        int r = 0;
        // The same column calculation draws the slanted look, so the clickable shape matches the
        // painted one. The right column is excluded.
        SlantedColumns(area, c->SlantLeft, c->SlantRight, y, &l, &r);
        return l <= x && x < r;
    }
    if (area.Contains(x, y))
        return true;
    // The partner's rectangle counts as part of this control, but with a linked partner the point
    // must also lie in that partner's own hit area.
    if (c->ExtendHitArea && !c->PartnerRect.IsEmpty() && c->PartnerRect.Contains(x, y)) {
        return c->Partner == nullptr || c->Partner->HitArea.Contains(x, y);
    }
    return false;
}

bool UpdateControlMouse(TSkin* /*page*/, TSkinButton* c, int x, int y, bool down, bool active) {
    if (!c->SeenMouse) {
        c->SeenMouse = true;
        c->LastX = x;
        c->LastY = y;
    }
    bool changed = UpdateArea(c, c->HitArea, x, y, down, active);
    if (c->Kind == skSpinBox) {
        changed |= UpdateArea(c, c->ValuePart, x, y, down, active);
        changed |= UpdateArea(c, c->UpPart, x, y, down, active);
        changed |= UpdateArea(c, c->DownPart, x, y, down, active);
    } else if (c->Kind == skTrackBar) {
        // The drag runs before the thumb's own update so that the thumb is already under the
        // cursor when it is hit-tested. On the pressing event Held is not yet set, so a press
        // alone moves nothing.
        bool thumbChanged = DragThumb(c, x, y, down, active);
        thumbChanged |= UpdateArea(c, c->ThumbArea, x, y, down, active);
        changed |= thumbChanged;
        if (thumbChanged) {
            // Passing inactive makes the track miss the mouse and drop its press, so handling the
            // thumb does not also count as a click on the track.
            changed |= UpdateArea(c, c->TrackArea, x, y, down, false);
        } else {
            changed |= UpdateArea(c, c->TrackArea, x, y, down, active);
        }
    }
    if (c->Kind == skTrackBar && !c->ThumbArea.Held && !c->HitArea.Clicked && c->Dragged) {
        // A drag that ended without a click step: back to the stored position.
        c->Dragged = false;
        PlaceThumb(c);
        changed = true;
    }
    c->Changed = changed;
    // ClickIsDue later turns this point into a track position.
    c->LastX = x;
    c->LastY = y;
    return changed;
}

}  // namespace skin_detail
