#pragma once
// The setup window's macro pages: the macro manager (mode 3: the stored macros and their
// names, the event list with its recorder, row commands and insert page, the playback
// options) and the macro selector (mode 4: a stored macro and a loop mode). The page
// holds the options and what the parts share (the edit buffer, the selection); the
// parts are in their own files.
#include <QPoint>
#include <functional>
#include <memory>

#include "core/macro_event_list.h"
#include "core/macro_store.h"
#include "macro/event_editor.h"
#include "macro/insert_page.h"
#include "macro/macro_list.h"
#include "macro/macro_recorder.h"
#include "platform/widgets/keyboard_capture.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QObject;
class TCenterEdit;
class TFormSetup;
class TSkin;
class TSkinButton;

class TMacroPage {
public:
    TMacroPage(TFormSetup* form, core::MacroStore& store, const core::SystemKeyNames& names);
    ~TMacroPage();
    TMacroPage(const TMacroPage&) = delete;
    TMacroPage& operator=(const TMacroPage&) = delete;

    // Builds the page of the mode on the loaded skin page; false when mode 4 finds no
    // stored macro (the dialog then returns at once).
    bool Build(TSkin* page, int mode, const core::MacroRecord& record);
    void Click(TSkinButton* control);
    bool HookKey(const plat::HookKeyEvent& event);
    // "Ok": writes the page into the edit buffer and the store; false when there is
    // nothing to store (no macro selected, too many rows).
    bool Apply(core::MacroRecord& out);
    void Close();
    // The window lost or got the activation: while recording, the keyboard is let go
    // and taken again, and the recorder starts afresh.
    void Activation(bool active);
    // The store changed underneath (a macro adopted from the mouse or a profile): the
    // lists and the menu are rebuilt from it, and what the dialog edits is kept.
    void Refresh();

    bool Recording() const { return recorder_.Recording(); }
    int Selected() const { return list_.Selected(); }
    QListWidget* TntListBoxMacro = nullptr;
    QListWidget* TntListBoxMacroData = nullptr;
    QLineEdit* TntEditMacroName = nullptr;
    QLineEdit* TntEditDelayTime = nullptr;
    TCenterEdit* CenterEditFixedDelay = nullptr;
    QMenu* TntPopupMenuMacroEdit = nullptr;
    QMenu* TntPopupMenuMacroInsert = nullptr;
    TCenterEdit* CenterEditFixedDelay1 = nullptr;
    TCenterEdit* CenterEditInsertDelay = nullptr;
    // The insert page and the insert-delay page laid over "Page Insert Option".
    TSkin* InsertPage() const { return insert_.Page(); }
    TSkin* InsertDelayPage() const { return insert_.DelayPage(); }
    bool InsertOpen() const { return insert_.IsOpen(); }
    const core::EventList& Events() const { return events_.Events(); }

    // Where import and export ask for their file (a test puts its own).
    using FileChooser = MacroList::FileChooser;
    void SetFileChooser(FileChooser chooser) { list_.SetFileChooser(std::move(chooser)); }

private:
    void BuildManager();
    void BuildSelector();
    // Selecting a macro: the edit buffer takes the slot's name and events (the options
    // stay), and the page shows it.
    void SelectMacro(int index);
    void LoadEditBuffer(bool full);
    void UpdateCommands();
    bool WriteBack();
    void StartStopRecording(bool on);
    void SetLoopMode(int which);
    // The insert page opened or closed: the main page's controls follow.
    void InsertShown(bool open);
    // A press anywhere in the window: the open delay editor and name box commit (left)
    // or drop (right) what was typed.
    void WindowPress(QWidget* target, Qt::MouseButton button, const QPoint& global);
    QString ControlUnder(const QPoint& global) const;
    core::MacroRecord& EditBuffer() { return store_.EditBuffer(); }

    TFormSetup* form_;
    core::MacroStore& store_;
    const core::SystemKeyNames& names_;
    TSkin* page_ = nullptr;
    int mode_ = 3;
    bool loading_ = false;
    EventEditor events_;
    MacroRecorder recorder_;
    MacroList list_;
    InsertOptionPage insert_;
    std::unique_ptr<QObject> pressFilter_;
};
