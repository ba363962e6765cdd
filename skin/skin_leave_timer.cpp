// Noticing that the mouse has left the page: the surface's own events stop at its edge,
// so a 100 ms timer polls while anything under the mouse may still show a hover look.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace skin_detail {

bool IsLeftButtonDown() {
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

bool IsOwnerActive(TSkin* page) {
    return page->Owner && page->Owner->isActiveWindow();
}

bool MouseHasLeft(TSkin* page) {
    if (!IsOwnerActive(page))
        return true;
    QWidget* under = QApplication::widgetAt(CursorPos());
    return under != page->Image.data();
}

void RestartLeaveTimer(TSkin* page) {
    if (page->PendingDelete)
        return;
    page->LeaveTimer.start(100);
}

void OnLeaveTick(TSkin* page) {
    if (!page->Image || !page->Owner) {
        page->LeaveTimer.stop();
        return;
    }
    if (IsLeftButtonDown() || !MouseHasLeft(page))
        return;
    // HandleMouse may destroy the page through a click handler; it does not here (the
    // button is up and the window counts as inactive, so nothing is clicked).
    HandleMouse(page, 0, 0, false, false);
    page->LeaveTimer.stop();
}

}  // namespace skin_detail
