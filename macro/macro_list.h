#pragma once
// The macro manager's stored macros: the list of names that follows the store, the macro
// menu, the commands New, Copy, Delete, Import and Export, and the name box with its
// rules (Enter or a left click commits, Escape or a right click drops).
#include <QString>
#include <functional>

#include "core/macro_store.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QPoint;
class QWidget;
class TFormSetup;
class TSkin;

class MacroList : public core::MacroListView {
public:
    // What the list asks of the page it sits on.
    struct Host {
        // Selecting a macro (Part of the page: the edit buffer and the page follow).
        std::function<void(int index)> selectMacro;
        std::function<bool()> recording;
        // The selected macro was renamed: its captions and the commands follow.
        std::function<void()> renamed;
        // Export writes the rows back first; false when there is nothing to export.
        std::function<bool()> writeBackForExport;
        // A macro arrived from the mouse or a profile.
        std::function<void()> storeAdopted;
    };
    using FileChooser = std::function<QString(bool save, const QString& suggested)>;

    MacroList(QWidget* form, QMenu* macroMenu, core::MacroStore& store, Host host);

    // Lays the list (and the name box, when the page has "Edit_Macro_Name") over the page.
    void Build(TSkin* page);
    // The selected slot, -1 without a selection.
    int Selected() const;
    // The list shows index as the selection (-1: none).
    void ShowSelection(int index);
    // The names again, as the store holds them in memory.
    void Reload();
    void RebuildMacroMenu();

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
    // A press elsewhere in the window: control is the skin control under it, if any;
    // onEventList that it is on the event list or its delay box.
    void WindowPress(QWidget* target, bool left, const QString& control, bool onEventList);

    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // MacroListView: the list follows the store.
    void ClearItems() override;
    void AddItem(const std::u16string& name) override;
    void SetItem(int index, const std::u16string& name) override;
    void RemoveItem(int index) override;
    void ShowEditBufferName(const std::u16string& name) override;
    void MacroNamesChanged() override;
    void StoreAdopted() override;

    QListWidget* TntListBoxMacro = nullptr;
    QLineEdit* TntEditMacroName = nullptr;

private:
    core::MacroRecord& EditBuffer() { return store_.EditBuffer(); }

    QWidget* form_;
    QMenu* menu_;
    core::MacroStore& store_;
    Host host_;
    FileChooser chooseFile_;
    bool permanentNameBox_ = true;
    int inPlaceRow_ = -1;  // the row an in-place name box stands over, for Escape
};
