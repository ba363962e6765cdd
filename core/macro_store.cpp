#include "core/macro_store.h"

#include <algorithm>
#include <cstdio>

namespace core {
namespace {

std::u16string Widen(const char* s) {
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
    return out;
}

std::u16string Formatted(const char* format, int number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, number);
    return Widen(buf);
}

}  // namespace

// The base is shortened to make room for the suffix, because SetName would otherwise cut the
// number off and leave equal names. A 15-unit base with number 7 keeps 13 units and adds "#7".
std::u16string NumberedName(std::u16string_view base, int number) {
    std::u16string suffix = Formatted("#%d", number);
    std::size_t keep = MacroRecord::kMaxNameLength > suffix.size()
                           ? MacroRecord::kMaxNameLength - suffix.size()
                           : 0;
    return std::u16string(base.substr(0, keep)) + suffix;
}

void DeriveShortcutModifiers(MacroRecord& record) {
    const ButtonAssignment& a = record.assignment;
    if (a.EventCount() < 4)
        return;
    for (std::size_t j = 0; j < 4; ++j)
        record.shortcutModifiers[j] = (a.events[j] & kEventUsageMask) != 0 ? 1 : 0;
    record.shortcutNone = 0;
}

// loopUntilPressed wins over loopUntilReleased, and loopCount applies only when neither is 1.
// Until released is stored as a repeat count of 0; in toggle mode the old count is left as it was.
// AdoptDeviceMacro reads the same encoding back.
void ApplyLoopMode(MacroRecord& record) {
    ButtonAssignment& a = record.assignment;
    a.type &= static_cast<uint8_t>(~kToggleRepeatFlag);
    if (record.loopUntilPressed == 1)
        a.type |= kToggleRepeatFlag;
    else if (record.loopUntilReleased == 1)
        a.repeatCount = 0;
    else
        a.repeatCount = record.loopCount;
}

MacroStore::MacroStore(ByteFileIo& io, std::filesystem::path storeFile)
    : io_(io), file_(std::move(storeFile)) {}

bool MacroStore::LoadStore(bool fillList) {
    std::optional<MacroStoreImage> loaded;
    if (auto bytes = io_.ReadWholeFile(file_, kMacroStoreFileSize))
        loaded = MacroStoreImage::Decode(*bytes);
    const bool valid = loaded.has_value();
    if (valid) {
        image_ = *loaded;
    } else {
        // A missing or rejected file becomes an empty store and is written at once; the result is
        // still false.
        image_ = MacroStoreImage{};
        SaveStore();
    }
    if (fillList && view_ != nullptr) {
        view_->ClearItems();
        for (int i = 0; i < image_.count; ++i) {
            image_.slots[i].TerminateName();
            view_->AddItem(image_.slots[i].Name());
        }
    } else if (fillList) {
        for (int i = 0; i < image_.count; ++i)
            image_.slots[i].TerminateName();
    }
    return valid;
}

bool MacroStore::SaveStore() {
    std::vector<uint8_t> bytes = image_.Encode();
    return io_.WriteWholeFile(file_, bytes);
}

int MacroStore::FindMacroByName(std::u16string_view name) const {
    for (int i = 0; i < image_.count; ++i) {
        if (image_.slots[i].Name() == name)
            return i;
    }
    return -1;
}

int MacroStore::FindMacroByEvents(const ButtonAssignment& assignment, int startIndex) const {
    for (int i = std::max(startIndex, 0); i < image_.count; ++i) {
        if (image_.slots[i].assignment.SameEvents(assignment))
            return i;
    }
    return -1;
}

void MacroStore::StoreEditBuffer(int index) {
    if (index < 0 || index >= image_.count)
        return;
    if (view_ != nullptr)
        view_->SetItem(index, editBuffer_.Name());
    image_.slots[index] = editBuffer_;
}

void MacroStore::SetEditBufferName(int index, std::u16string_view name) {
    if (name.empty() || index < 0 || index >= image_.count)
        return;
    editBuffer_.SetName(name);
    StoreEditBuffer(index);
}

void MacroStore::RenameMacro(int index, std::u16string_view name, bool alsoEditBuffer) {
    if (index < 0 || index >= image_.count)
        return;
    MacroRecord& slot = image_.slots[index];
    slot.SetName(name);
    if (view_ != nullptr)
        view_->SetItem(index, slot.Name());
    if (alsoEditBuffer)
        editBuffer_.name = slot.name;
}

int MacroStore::NewMacro(std::u16string_view name) {
    if (image_.count >= kMaxMacros)
        return -1;
    const int index = image_.count;
    editBuffer_ = MacroRecord::New();
    if (!name.empty())
        editBuffer_.SetName(name);
    if (view_ != nullptr)
        view_->AddItem(editBuffer_.Name());
    // Count goes up first because StoreEditBuffer refuses an index at or beyond it. The view
    // already has its new item by then, since StoreEditBuffer calls SetItem for that row.
    ++image_.count;
    StoreEditBuffer(index);
    if (view_ != nullptr)
        view_->ShowEditBufferName(editBuffer_.Name());
    return index;
}

int MacroStore::AppendRecord(std::u16string_view name, const MacroRecord& record) {
    if (image_.count >= kMaxMacros)
        return -1;
    const int index = image_.count++;
    MacroRecord copy = record;
    // Only the assignment is kept from the given record; the options become those of a new macro.
    // The view is not told here, which is left to the caller.
    copy.CopyHeaderFrom(MacroRecord::New());
    copy.SetName(name);
    image_.slots[index] = copy;
    return index;
}

int MacroStore::DeleteMacro(int index) {
    if (index < 0 || index >= image_.count)
        return -1;
    if (view_ != nullptr)
        view_->RemoveItem(index);
    // Later slots move down one place and the freed last slot is zeroed. The result is the row to
    // select next: deleting index 2 of 3 gives 1, deleting index 0 of 3 gives 0.
    std::move(image_.slots.begin() + index + 1, image_.slots.begin() + image_.count,
              image_.slots.begin() + index);
    --image_.count;
    image_.slots[image_.count] = MacroRecord{};
    if (image_.count == 0)
        return -1;
    return std::min(index, image_.count - 1);
}

std::u16string MacroStore::FirstFreeName(const char* format, int first, int last) const {
    for (int n = first; n <= last; ++n) {
        std::u16string name = Formatted(format, n);
        if (FindMacroByName(name) < 0)
            return name;
    }
    return {};
}

bool MacroStore::NameUnnamedMacros(bool all, int selected) {
    bool any = false;
    int number = 1;
    for (int i = 0; i < image_.count; ++i) {
        if (!all && i != selected)
            continue;
        if (!image_.slots[i].HasEmptyName())
            continue;
        // The next free number continues from the one last used.
        for (; number <= 100; ++number) {
            std::u16string name = Formatted("New-%05d", number);
            if (FindMacroByName(name) < 0) {
                // The selected slot's new name also goes into the edit buffer, so storing that
                // buffer later does not bring back the empty name.
                RenameMacro(i, name, i == selected);
                any = true;
                ++number;
                break;
            }
        }
        if (number > 100)
            break;
    }
    if (any && view_ != nullptr)
        view_->MacroNamesChanged();
    return any;
}

std::optional<std::u16string> MacroStore::CopyName() const {
    std::u16string name = FirstFreeName("Copy-%05d", 0, 99);
    if (name.empty())
        return std::nullopt;
    return name;
}

int MacroStore::ImportMacro(const std::filesystem::path& file) {
    if (image_.count >= kMaxMacros)
        return -1;
    auto bytes = io_.ReadWholeFile(file, kMacroFileSize);
    if (!bytes)
        return -1;
    return ImportMacroBytes(*bytes);
}

int MacroStore::ImportMacroBytes(std::span<const uint8_t> bytes) {
    if (image_.count >= kMaxMacros)
        return -1;
    std::optional<MacroRecord> record = DecodeMacroFile(bytes);
    if (!record)
        return -1;
    record->TerminateName();
    const std::u16string own = record->Name();

    std::u16string candidate = own;
    if (image_.count > 0 && !own.empty()) {
        bool found = false;
        // Tries the plain name, then #1, #2 and so on, as many candidates as there are macros.
        // With Fire and Jump stored, an imported Fire becomes Fire#1; if every candidate is taken,
        // the import fails.
        for (int tried = 0; tried < image_.count; ++tried) {
            candidate = tried == 0 ? own : NumberedName(own, tried);
            if (FindMacroByName(candidate) < 0) {
                found = true;
                break;
            }
        }
        if (!found)
            return -1;
    }

    int target = -1;
    for (int i = 0; i < image_.count; ++i) {
        if (image_.slots[i].HasEmptyName()) {
            target = i;
            break;
        }
    }
    if (target < 0)
        target = NewMacro(candidate);
    if (target < 0)
        return -1;

    MacroRecord incoming = *record;
    // From the file only the assignment is kept; name and options come from the edit buffer, which
    // holds the defaults if NewMacro has just run. The name is settled below.
    incoming.CopyHeaderFrom(editBuffer_);
    editBuffer_ = incoming;
    if (candidate.empty()) {
        // An unnamed file still lands in its slot; naming below gives it a name.
        editBuffer_.name.fill(0);
        StoreEditBuffer(target);
    } else {
        SetEditBufferName(target, candidate);
    }
    NameUnnamedMacros(true, target);
    if (view_ != nullptr)
        view_->MacroNamesChanged();
    return target;
}

bool MacroStore::ExportMacro(const std::filesystem::path& file) {
    if (editBuffer_.HasEmptyName())
        return false;
    // The edit buffer is exported, not a slot, so edits not yet stored are included.
    auto bytes = EncodeMacroFile(editBuffer_);
    return io_.WriteWholeFile(file, bytes);
}

template <typename Adopt>
bool MacroStore::AdoptBesideEditor(Adopt adopt) {
    const MacroStoreImage edits = image_;
    LoadStore(false);
    const int before = image_.count;
    const bool changed = adopt();
    const MacroStoreImage stored = image_;
    image_ = edits;
    // Only what this adoption appended: a macro the dialog deleted stays deleted.
    for (int i = before; i < stored.count && image_.count < kMaxMacros; ++i) {
        if (FindMacroByName(stored.slots[i].Name()) < 0)
            image_.slots[image_.count++] = stored.slots[i];
    }
    return changed;
}

void MacroStore::AdoptDeviceMacro(MacroRecord& record) {
    if (record.assignment.eventCount == 0)
        return;
    const bool refresh = editorOpen_
                             ? AdoptBesideEditor([&] { return AdoptDeviceMacroInFile(record); })
                             : AdoptDeviceMacroInFile(record);
    if (refresh && view_ != nullptr)
        view_->StoreAdopted();
}

void MacroStore::AdoptNamedMacro(MacroRecord& record) {
    if (record.assignment.eventCount == 0)
        return;
    const bool refresh = editorOpen_
                             ? AdoptBesideEditor([&] { return AdoptNamedMacroInFile(record); })
                             : AdoptNamedMacroInFile(record);
    if (refresh && view_ != nullptr)
        view_->StoreAdopted();
}

bool MacroStore::AdoptDeviceMacroInFile(MacroRecord& record) {
    ButtonAssignment& a = record.assignment;
    LoadStore(false);

    MacroRecord header;
    header.recordOptions = kRecordDelays | kRecordAfter;
    header.fixedDelay = 20;
    header.loopCount = a.repeatCount != 0 ? a.repeatCount : 1;
    if (a.ToggleRepeat())
        header.loopUntilPressed = 1;
    else if (a.repeatCount != 0)
        header.loopTimes = 1;
    else
        header.loopUntilReleased = 1;
    header.shortcutNone = record.shortcutNone;
    header.shortcutModifiers = record.shortcutModifiers;
    record.CopyHeaderFrom(header);

    int found = FindMacroByEvents(a, 0);
    if (found >= 0) {
        record.name = image_.slots[found].name;
        record.TerminateName();
    } else {
        std::u16string name = FirstFreeName("[%05d]", 0, 99);
        if (!name.empty() && AppendRecord(name, record) >= 0) {
            record.SetName(name);
            SaveStore();
        }
    }
    return true;
}

bool MacroStore::AddAdopted(std::u16string_view name, MacroRecord& record, bool ownHeader) {
    int index = AppendRecord(name, record);
    if (index < 0)
        return false;
    record.SetName(name);
    if (ownHeader)
        image_.slots[index].CopyHeaderFrom(record);
    SaveStore();
    return true;
}

bool MacroStore::AdoptNamedMacroInFile(MacroRecord& record) {
    LoadStore(false);
    record.TerminateName();
    const std::u16string own = record.Name();

    const int a = FindMacroByName(own);
    if (a < 0)
        return AddAdopted(own, record, true);
    const int b = FindMacroByEvents(record.assignment, a);
    if (b == a)
        return false;
    for (int n = 1; n <= 100; ++n) {
        std::u16string candidate = NumberedName(own, n);
        int holder = FindMacroByName(candidate);
        if (holder < 0)
            return AddAdopted(candidate, record, true);
        if (holder == b) {
            record.SetName(candidate);
            return false;
        }
    }
    if (b >= 0)
        record.name = image_.slots[b].name;
    return false;
}

}  // namespace core
