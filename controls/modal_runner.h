#pragma once
// The one way a skinned window runs modally: its page laid over the main window, the
// window shown modal to the window it opens over, a local loop until the window ends it,
// then hidden.
// The program's end goes through here as well: EndEveryModalLoop ends every open loop
// (ours, Qt's own dialogs, popup menus) as if cancelled, so that no open window can
// hold the exit up.
#include <QPointer>
#include <QRect>
#include <functional>

class QEventLoop;
class QWidget;
class TSkin;

// Lays page over area when that has a size, else over the main window, else over the
// primary screen (centred, white as the mask colour).
void PlaceModalPage(TSkin* page, const QRect& area = {});

// Draws page (when not null), shows window modal to the innermost open modal window (else
// the main window) and its owners, raised and active, calls shown, and runs a local loop;
// loop points to that loop meanwhile, so the window's own buttons end it with
// loop->quit(). The window is hidden when this returns. False when
// the loop did not run or was ended because the program ends: the window takes either
// as "Cancel".
bool RunModalWindow(QWidget* window, TSkin* page, QPointer<QEventLoop>& loop,
                    const std::function<void()>& shown = {});

// Ends every open modal loop as if cancelled: the loops run above, Qt's own dialogs (file
// dialogs, message boxes) and popup menus; no new one starts meanwhile. then runs once
// none is open any more and the windows' own code after their loops has run: at once
// when none was open, else from the next pass of an event loop.
void EndEveryModalLoop(std::function<void()> then);

// True while a loop of RunModalWindow, a Qt dialog or a popup menu is open.
bool AnyModalOpen();
