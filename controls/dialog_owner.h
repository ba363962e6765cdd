#pragma once
// The window that was active when a modal dialog of ours opened gets the focus back when
// the dialog closes. Without a window manager (and with some) the focus otherwise goes to
// the root window, and a skin control reacts only in an active window: the first click
// after the dialog would be lost.
class QWidget;

// The observer of SetDialogOpen (the main window sets it): open remembers the active window, close
// reactivates the one remembered by the matching open.
void DialogOwnerBracket(bool open);

// Makes the dialog a transient window of the main window (one taskbar entry, kept above
// it by the window manager).
void MakeTransientForMainWindow(QWidget* dialog, QWidget* mainWindow);
// The same for any owner window.
void MakeTransientFor(QWidget* dialog, QWidget* owner);
// The main window ("TForm1"), or null before it exists.
QWidget* MainWindowWidget();
