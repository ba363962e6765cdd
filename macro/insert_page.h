#pragma once
// The insert page of the macro manager: laid over "Page Insert Option", it records keys
// before or after the current row, or inserts a delay there, with delay options of its
// own; "Cancel" takes back what an insert run recorded.
#include <functional>

#include "core/macro_record.h"

class EventEditor;
class MacroRecorder;
class QMenu;
class QWidget;
class TCenterEdit;
class TSkin;
class TSkinButton;

class InsertOptionPage {
public:
    // What the page asks of the macro manager it sits on.
    struct Host {
        std::function<core::MacroRecord&()> editBuffer;
        std::function<int()> selectedMacro;
        std::function<void(bool on)> startStopRecording;
        // The rows go back into the edit buffer and the store.
        std::function<void()> writeBack;
        // The store's slot takes the edit buffer again (after "Cancel").
        std::function<void()> restoreSlot;
        // The page opened or closed: the main page's controls follow.
        std::function<void(bool open)> shown;
    };

    InsertOptionPage(QWidget* form, EventEditor& events, MacroRecorder& recorder, Host host);

    // Loads the two pages at the main page's "Page Insert Option"; without that control
    // or either page there is no insert page.
    void Build(TSkin* main);
    void Free();
    bool Exists() const { return insertPage_ != nullptr && delayPage_ != nullptr; }
    bool IsOpen() const { return open_; }
    bool Running() const { return run_; }
    // Opens for insert mode 1 (record) or 2 (delay), as the menu's Tag gives it.
    void Open();
    void Close();
    void Click(TSkinButton* control);
    // An outside change of the store ends a run: what it recorded stays.
    void Forget();
    // The page's delay options shown from insertHeader.
    void LoadOptions();

    TSkin* Page() const { return insertPage_; }
    TSkin* DelayPage() const { return delayPage_; }
    QMenu* TntPopupMenuMacroInsert = nullptr;
    TCenterEdit* CenterEditFixedDelay1 = nullptr;
    TCenterEdit* CenterEditInsertDelay = nullptr;

private:
    void Open(int mode);
    void StartRecord(TSkinButton* control);
    void Confirm();
    void Cancel();

    QWidget* form_;
    EventEditor& events_;
    MacroRecorder& recorder_;
    Host host_;
    TSkin* insertPage_ = nullptr;
    TSkin* delayPage_ = nullptr;
    bool open_ = false;
    bool run_ = false;
    bool snapshotTaken_ = false;
    int snapshotCount_ = 0;
    bool loading_ = false;
    int insertMode_ = 1;  // the insert menu's Tag: 0, 1 record before/after, 2, 3 delay
    core::MacroRecord undoBuffer_{};
    core::MacroRecord insertHeader_ = core::MacroRecord::New();
};
