#pragma once
// The shared macro store (up to 100 named macros) and the editor's edit buffer, with
// the naming rules of new, copied, imported and adopted macros.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_file_io.h"
#include "core/macro_files.h"
#include "core/macro_record.h"

namespace core {

// The macro editor's list of names (item i is the name of slot i) and the parts of the
// editor that follow store changes. Every hook may be left empty.
class MacroListView {
public:
    virtual ~MacroListView() = default;
    virtual void ClearItems() {}
    virtual void AddItem(const std::u16string& /*name*/) {}
    virtual void SetItem(int /*index*/, const std::u16string& /*name*/) {}
    virtual void RemoveItem(int /*index*/) {}
    // The name box shows the edit buffer's name (a new macro).
    virtual void ShowEditBufferName(const std::u16string& /*name*/) {}
    // Names changed: rebuild the macro menu and reselect the selection.
    virtual void MacroNamesChanged() {}
    // A macro arrived from the mouse or a profile: an open macro dialog refreshes.
    virtual void StoreAdopted() {}
};

class MacroStore {
public:
    MacroStore(ByteFileIo& io, std::filesystem::path storeFile);

    void SetView(MacroListView* view) { view_ = view; }
    // An open macro dialog holds edits in memory that only its confirmation saves. While
    // it is open an adoption goes to the file, and what it adds joins the edits in memory,
    // so that neither the file takes unconfirmed edits nor the dialog loses them.
    void SetEditorOpen(bool open) { editorOpen_ = open; }

    int Count() const { return image_.count; }
    const MacroRecord& Slot(int index) const { return image_.slots.at(index); }
    const MacroStoreImage& Image() const { return image_; }
    MacroRecord& EditBuffer() { return editBuffer_; }
    const MacroRecord& EditBuffer() const { return editBuffer_; }

    // Reads the file; a missing or damaged file makes the store empty and is rewritten.
    // Returns whether the file was valid.
    bool LoadStore(bool fillList);
    // Writes the 30004-byte image; on failure the file and the store are unchanged.
    bool SaveStore();

    int FindMacroByName(std::u16string_view name) const;
    int FindMacroByEvents(const ButtonAssignment& assignment, int startIndex) const;
    void StoreEditBuffer(int index);
    void SetEditBufferName(int index, std::u16string_view name);
    void RenameMacro(int index, std::u16string_view name, bool alsoEditBuffer);
    int NewMacro(std::u16string_view name);
    int AppendRecord(std::u16string_view name, const MacroRecord& record);
    // Returns the list position to select afterwards (-1: nothing); the editor loads it.
    int DeleteMacro(int index);
    // Names every unnamed macro (or only `selected`) "New-%05d"; true when any got a name.
    bool NameUnnamedMacros(bool all, int selected);
    // "Copy-%05d" with the first free number 0..99, or nothing when all are taken.
    std::optional<std::u16string> CopyName() const;

    // The exchange file. Import returns the slot that received the macro, or -1 when
    // nothing happened (100 macros, bad file, no free name). The imported macro is in
    // memory only, like any edit, until the store is saved.
    int ImportMacro(const std::filesystem::path& file);
    int ImportMacroBytes(std::span<const uint8_t> bytes);
    // Writes the edit buffer; refused when its name is empty.
    bool ExportMacro(const std::filesystem::path& file);

    // A macro read from the mouse: takes the name of the stored macro with the same
    // events, or is added as "[%05d]".
    void AdoptDeviceMacro(MacroRecord& record);
    // A named macro from a profile file: added under its own name or name#N, or takes
    // the name of the stored macro with the same events.
    void AdoptNamedMacro(MacroRecord& record);

private:
    std::u16string FirstFreeName(const char* format, int first, int last) const;
    // The adoptions as they work on the file's store; true when an open dialog refreshes.
    bool AddAdopted(std::u16string_view name, MacroRecord& record, bool ownHeader);
    bool AdoptDeviceMacroInFile(MacroRecord& record);
    bool AdoptNamedMacroInFile(MacroRecord& record);
    // Runs an adoption on the file's store and keeps the open dialog's edits in memory.
    template <typename Adopt>
    bool AdoptBesideEditor(Adopt adopt);

    ByteFileIo& io_;
    std::filesystem::path file_;
    MacroListView* view_ = nullptr;
    bool editorOpen_ = false;
    MacroStoreImage image_;
    MacroRecord editBuffer_ = MacroRecord::New();
};

// "name#N" with the base shortened so that the whole has at most 15 characters.
std::u16string NumberedName(std::u16string_view base, int number);
// For a shortcut read back from the mouse: modifier byte j = 1 when event j names a
// modifier (with at least 4 events), and shortcutNone = 0.
void DeriveShortcutModifiers(MacroRecord& record);
// How a macro's loop mode reaches its assignment when it is applied.
void ApplyLoopMode(MacroRecord& record);

}  // namespace core
