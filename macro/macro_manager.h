#pragma once
// The setup window's macro pages: the macro manager (mode 3: the stored macros, their
// names, the event list with its recorder and row commands, playback options) and the
// macro selector (mode 4: a stored macro and a loop mode).
#include <QListWidget>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/macro_event_list.h"
#include "core/macro_store.h"
#include "platform/system/keyboard_capture.h"

class QLineEdit;
class QMenu;
class TCenterEdit;
class TFormSetup;
class TSkin;
class TSkinButton;

class TMacroPage : public core::MacroListView {
public:
    TMacroPage(TFormSetup* form, core::MacroStore& store, const core::SystemKeyNames& names);
    ~TMacroPage() override;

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

    bool Recording() const { return recording_; }
    int Selected() const;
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
    TSkin* InsertPage() const { return insertPage_; }
    TSkin* InsertDelayPage() const { return delayPage_; }
    bool InsertOpen() const { return insertOpen_; }
    const core::EventList& Events() const { return events_; }

    // Where import and export ask for their file (a test puts its own).
    using FileChooser = std::function<QString(bool save, const QString& suggested)>;
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // MacroListView: the macro list follows the store.
    void ClearItems() override;
    void AddItem(const std::u16string& name) override;
    void SetItem(int index, const std::u16string& name) override;
    void RemoveItem(int index) override;
    void ShowEditBufferName(const std::u16string& name) override;
    void MacroNamesChanged() override;
    void StoreAdopted() override;
    // The store changed underneath (a macro adopted from the mouse or a profile): the
    // lists and the menu are rebuilt from it, and what the dialog edits is kept.
    void Refresh();

private:
    void BuildManager();
    void BuildSelector();
    void RebuildMacroMenu();
    void SelectMacro(int index);
    void LoadEditBuffer(bool full);
    void FillEvents();
    void ShowEvents(int current);
    void UpdateCommands();
    bool WriteBack();
    void StartStopRecording(bool on);
    void NewMacro();
    void CopyMacro();
    void DeleteMacro();
    void ImportMacro();
    void ExportMacro();
    void CommitName();
    void RevertName();
    void NameChanged();
    // The name box over the macro row (or the permanent box focused), as a double click
    // and Copy start it.
    void StartNameEdit(int row);
    void HideInPlaceBox();
    // A press anywhere in the window: the open delay editor and name box commit (left)
    // or drop (right) what was typed.
    void WindowPress(QWidget* target, Qt::MouseButton button, const QPoint& global);
    QString ControlUnder(const QPoint& global) const;
    void InsertDelay(bool after);
    void InsertMouse(uint16_t mask, int what);
    void DeleteRows();
    void MoveRows(int step);
    void OpenDelayEditor(int row);
    void CloseDelayEditor(bool commit);
    void ShowContextMenu(const QPoint& at);
    void SetLoopMode(int which);
    void BuildInsertPages();
    void FreeInsertPages();
    void OpenInsert(int mode);
    void CloseInsert();
    void InsertClick(TSkinButton* control);
    void LoadInsertOptions();
    std::vector<int> SelectedRows() const;
    int CurrentRow() const;
    core::MacroRecord& EditBuffer() { return store_.EditBuffer(); }

    TFormSetup* form_;
    core::MacroStore& store_;
    const core::SystemKeyNames& names_;
    TSkin* page_ = nullptr;
    int mode_ = 3;
    core::EventList events_;
    core::EventRecorder recorder_;
    bool recording_ = false;
    int insertIndex_ = -1;
    int delayEditRow_ = -1;
    int rowHeight_ = 16;
    int keyColumnLeft_ = 0;
    bool loading_ = false;
    FileChooser chooseFile_;
    TSkin* insertPage_ = nullptr;
    TSkin* delayPage_ = nullptr;
    bool insertOpen_ = false;
    bool insertRun_ = false;
    bool snapshotTaken_ = false;
    int snapshotCount_ = 0;
    int insertMode_ = 1;  // the insert menu's Tag: 0, 1 record before/after, 2, 3 delay
    bool permanentNameBox_ = true;
    int inPlaceRow_ = -1;  // the row an in-place name box stands over, for Escape
    std::unique_ptr<QObject> pressFilter_;
    core::MacroRecord undoBuffer_{};
    core::MacroRecord insertHeader_ = core::MacroRecord::New();
};
