// The main window's face and its HostWindow side. The skinned layout is built here once
// the skin engine provides it; until then the window has no face and stays hidden.
#include "app/Unit1.h"
#include "app/device_support.h"

bool TForm1::BuildMainWindow() {
    return true;
}

void TForm1::ShowMainWindow(bool show, bool force) {
    DebugLog(QStringLiteral("[Unit1] ShowMainWindow(%1, %2)").arg(show).arg(force));
}

void TForm1::CloseSkinPopups() {}

QRect TForm1::Bounds() const {
    return geometry();
}
bool TForm1::IsVisible() const {
    return isVisible();
}
QString TForm1::MainFontName() const {
    return font().family();
}
int TForm1::MainFontCharset() const {
    return 1;
}
plat::BalloonHint* TForm1::BalloonHint() {
    return nullptr;
}

void TForm1::BusyLockChanged(bool locked) {
    busyLocked_ = locked;
    if (locked)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    setEnabled(!locked);
}
