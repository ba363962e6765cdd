// The page mouse dispatcher: control states, redraws, hints, cursor, window drag start,
// click delivery, and the deferral that keeps a page alive until its events return.
#include <QGuiApplication>
#include <QScreen>

#include "host/host_services.h"
#include "platform/widgets/balloon_hint.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace skin_detail {

// Closes one dispatch level; only the outermost one runs the deferred work and then a pending
// delete. The page may be gone when this returns, so the caller must not touch it afterwards.
void LeaveDispatch(TSkin* page) {
    if (--page->DispatchDepth > 0)
        return;
    while (!page->Deferred.empty()) {
        // The list is moved out first because running work may append to Deferred; what it adds
        // runs in the next round of the loop.
        auto work = std::move(page->Deferred);
        page->Deferred.clear();
        page->DispatchDepth = 1;  // work that destroys the page only marks it
        for (auto& w : work)
            w();
        page->DispatchDepth = 0;
    }
    if (page->PendingDelete)
        delete page;
}

namespace {

// Ties the depth count to a scope, so the early returns of HandleMouse also run LeaveDispatch.
struct DispatchScope {
    explicit DispatchScope(TSkin* p) : page(p) { ++page->DispatchDepth; }
    ~DispatchScope() { LeaveDispatch(page); }
    TSkin* page;
};

void CloseHint() {
    if (plat::BalloonHint* b = GetBalloonHint(); b != nullptr && b->IsShowing())
        b->Cancel();
}

void UpdateHint(TSkin* page, TSkinButton* c) {
    plat::BalloonHint* balloon = GetBalloonHint();
    if (balloon == nullptr)
        return;
    const TSkinArea& a = c->HitArea;
    const bool qualifies =
        !a.Pressed && !a.Held && !a.Clicked && (c->ShowHint || (c->AutoHint && c->Truncated));
    if (!qualifies) {
        if (balloon->IsShowing())
            balloon->Cancel();
        return;
    }
    const QString text = (!c->ShowHint || c->HintIsCaption) ? c->Caption : c->Hint;
    // A balloon already up is neither moved nor given new text, so HandleMouse closes the old
    // control's hint first.
    if (text.isEmpty() || balloon->IsShowing() || !page->Image || !page->Owner)
        return;
    QWidget* owner = page->Owner;
    TSkinSurface* image = page->Image;
    const QPoint imagePos =
        owner->isAncestorOf(image) ? image->mapTo(owner, QPoint(0, 0)) : image->pos();
    const int x = imagePos.x() + c->Rect.left + c->Rect.Width() / 2;
    int y = imagePos.y() + a.top;
    const QPoint ownerTop = owner->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    bool downwards = false;
    // Near the top of the screen the balloon goes below the control. On a screen 1080 pixels high
    // the limit is 1080 / 8 = 135: an anchor 100 pixels down flips, one at 135 does not.
    if (ownerTop.y() + y - screenRect.top() < screenRect.height() / 8) {
        y = imagePos.y() + a.bottom;
        downwards = true;
    }
    balloon->ShowAt(owner->mapToGlobal(QPoint(x, y)), text, downwards);
}

bool HandCursorForPage(const TSkin* page) {
    for (const auto& c : page->Controls) {
        if (c->Visible && c->IsEffectivelyEnabled() && c->HitArea.AnyFlag())
            return true;
    }
    return false;
}

// Runs OnClick for one control. It needs an open DispatchScope, because the handler may ask for
// the page's deletion while page and c are still used after it.
void DeliverClick(TSkin* page, TSkinButton* c) {
    DrawControl(page, c);
    if (!page->OnClick)
        return;
    // After a click with the button up, IgnoreButton makes HandleMouse read a down button as up
    // until it has seen a real release.
    if (!page->EventDown) {
        page->IgnoreButton = true;
    } else if (!page->EventActive) {
        page->IgnoreButton = false;
    }
    // Disarming makes IsEffectivelyEnabled false, so a Once control counts as disabled and
    // HandleMouse drops further clicks on it while the handler runs.
    if (c->Once) {
        c->Armed = false;
        DrawControl(page, c);
        Flush(page, false);
    }
    const TSkinClickEvent handler = page->OnClick;  // the handler may replace OnClick
    SetSkinEventActive(true);
    handler(page, c);
    SetSkinEventActive(false);
    // The button was held only against a press that a modal window of the handler may
    // have left behind. Up now counts as seen up: the next press at the same spot (which
    // the toolkit reports as a double click, with no move before it) is a press again.
    if (page->IgnoreButton && !IsLeftButtonDown())
        page->IgnoreButton = false;
    if (c->Once) {
        c->Armed = true;
        if (!page->PendingDelete) {
            DrawControl(page, c);
            Flush(page, false);
        }
    }
}

}  // namespace

void SetCursorFor(TSkin* page, bool hand) {
    if (!page->Image)
        return;
    const Qt::CursorShape shape = hand ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (page->Image->cursor().shape() != shape)
        page->Image->setCursor(shape);
}

}  // namespace skin_detail

using namespace skin_detail;

void MouseEvent(TSkin* page, int x, int y, bool leftDown) {
    if (page == nullptr)
        return;
    HandleMouse(page, x, y, leftDown, IsOwnerActive(page));
}

void MouseLeave(TSkin* page) {
    HandleMouse(page, 0, 0, false, false);
}

// Updates the control states, draws the changes and flushes them, and only then calls click
// handlers, so the page already shows its new look while a handler runs.
void HandleMouse(TSkin* page, int x, int y, bool leftDown, bool active) {
    if (page == nullptr || page->PendingDelete)
        return;
    DispatchScope scope(page);

    if (!leftDown) {
        page->IgnoreButton = false;
    } else if (page->IgnoreButton) {
        leftDown = false;
    }
    if (page->Dragging) {
        DragStep(page, leftDown, active);
        return;
    }
    page->EventDown = leftDown;
    page->EventActive = active;

    bool anyChange = false;
    // A control that holds the press gets the mouse alone; the others are not updated until it
    // lets go.
    if (TSkinButton* c = page->Captured) {
        if (UpdateControlMouse(page, c, x, y, leftDown, active)) {
            SetCursorFor(page, c->Visible && c->IsEffectivelyEnabled() &&
                                   (c->HitArea.Hovered || c->HitArea.Pressed));
            DrawControl(page, c);
            anyChange = true;
        }
        c->Changed = false;
        if (!c->HitArea.Held) {
            page->Captured = nullptr;
            anyChange = true;
        }
    } else {
        // Two passes: the first draws controls the mouse left and closes the hint, the second
        // draws the remaining changed ones and may open a hint. In one pass a new hint could be
        // skipped because the old balloon was still showing.
        for (const auto& owned : page->Controls) {
            TSkinButton* control = owned.get();
            const bool changed = UpdateControlMouse(page, control, x, y, leftDown, active);
            if (changed && !control->HitArea.Hovered) {
                control->Changed = false;
                DrawControl(page, control);
                CloseHint();
            }
            anyChange |= changed;
            if (page->Captured == nullptr && control->HitArea.Held)
                page->Captured = control;
        }
        for (const auto& owned : page->Controls) {
            TSkinButton* control = owned.get();
            if (!control->Changed)
                continue;
            control->Changed = false;
            DrawControl(page, control);
            UpdateHint(page, control);
        }
        SetCursorFor(page, HandCursorForPage(page));
        // A press that no control took starts a window drag.
        if (page->Captured == nullptr && page->Draggable && active && leftDown) {
            StartDrag(page);
        }
    }

    Flush(page, false);

    bool delivered = false;
    // An index and a fresh size each round keep the loop valid if a handler adds controls.
    for (std::size_t i = 0; i < page->Controls.size() && !page->PendingDelete; ++i) {
        TSkinButton* c = page->Controls[i].get();
        if (!c->HitArea.Clicked)
            continue;
        // Cleared before the handler runs, so that a nested HandleMouse does not deliver the same
        // click again.
        c->HitArea.Clicked = false;
        if (!c->IsEffectivelyEnabled())
            continue;
        if (!ClickIsDue(page, c))
            continue;
        DeliverClick(page, c);
        delivered = true;
    }
    if (page->PendingDelete)
        return;
    // What the click step drew (a spin value, a track position) shows at once.
    if (delivered)
        Flush(page, false);
    if (anyChange || delivered)
        RestartLeaveTimer(page);
}
