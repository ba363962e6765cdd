#pragma once
// The macro manager's event list: one row per event of the edited macro, the row commands
// of its context menu and buttons, moving rows, and the delay editor laid over a row.
#include <QPointer>
#include <functional>
#include <vector>

#include "core/macro_event_list.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QPoint;
class QWidget;
class TSkin;

class EventEditor {
public:
    // What the list asks of the page it sits on.
    struct Host {
        std::function<bool()> macroSelected;
        std::function<bool()> recording;
        // The rows changed: they go back into the edit buffer and the store.
        std::function<void()> edited;
        // The current row or the selection changed: the commands follow.
        std::function<void()> selectionChanged;
        // "Start Record before/after": record into the list at this row (-1: append).
        std::function<void(int insertAt)> recordAt;
    };

    EventEditor(QWidget* form, const core::SystemKeyNames& names, Host host);

    // Lays the list over "BUTTON_List_key_sequence_ex", its columns and row height from
    // the marker controls, and builds the context menu.
    void Build(TSkin* page);

    core::EventList& Events() { return events_; }
    const core::EventList& Events() const { return events_; }
    // The rows of a macro record, the last row current (a delay among them turns delay
    // recording on in the record).
    void Load(core::MacroRecord& record);
    // Shows the rows; current (when valid) becomes the only selected row.
    void Show(int current);
    void Clear();
    // The rows into the record's assignment with the loop count typed; false with too
    // many rows.
    bool WriteBack(core::MacroRecord& record, const QString& loopCountText);
    int CurrentRow() const;
    std::vector<int> SelectedRows() const;

    // The row commands (UpdateItemCommands): the skin buttons that act on rows are
    // enabled for what the rows allow.
    void UpdateItemCommands(TSkin* page, bool enabled, bool insertPagesExist, bool insertOpen);
    void InsertDelay(bool after);
    // A delay row of ms (1..16383) at a row, or appended past the end; it becomes current.
    bool InsertDelayRow(int at, int ms);
    void InsertMouse(uint16_t mask, int what);  // what: 0 down, 1 up, 2 click
    void DeleteRows();
    void MoveRows(int step);
    void OpenDelayEditor(int row);
    void CloseDelayEditor(bool commit);
    bool DelayEditing() const { return delayEditRow_ >= 0; }
    void ShowContextMenu(const QPoint& at);

    QListWidget* TntListBoxMacroData = nullptr;
    QLineEdit* TntEditDelayTime = nullptr;
    QMenu* TntPopupMenuMacroEdit = nullptr;

private:
    void BuildMenu();

    QWidget* form_;
    const core::SystemKeyNames& names_;
    Host host_;
    core::EventList events_;
    int delayEditRow_ = -1;
    int rowHeight_ = 16;
    int keyColumnLeft_ = 0;
    bool loading_ = false;
};
