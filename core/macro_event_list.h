#pragma once
// The rows of the macro editor's event list (one per event word, at most 125), the
// commands that edit them, and the recorder that turns hook keys into rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/key_codes.h"
#include "core/macro_event.h"
#include "core/macro_record.h"

namespace core {

constexpr int kMaxEventRows = 125;
constexpr uint16_t kInsertedDelayMs = 20;

enum class EventRowKind : uint8_t {
    kKeyPress = 0,
    kKeyRelease = 1,
    kDelay = 2,
    kMousePress = 3,
    kMouseRelease = 4,
};

struct EventRow {
    MacroEvent word = 0;
    EventRowKind kind = EventRowKind::kDelay;
    std::u16string text;
    // The list box's tag of the row: the word in the high half, the kind in the low.
    uint32_t Tag() const { return (uint32_t{word} << 16) | static_cast<uint32_t>(kind); }
    bool operator==(const EventRow&) const = default;
};

// "%d ms".
std::u16string DelayText(int ms);
// The row of a word, or nothing for a key without a name, a mouse mask that is not one
// button, and the phases and sources that are never written.
std::optional<EventRow> RowOfWord(const SystemKeyNames& names, MacroEvent word);
// The delay editor's text as a delay: cut before "ms", trimmed, 10 when not a number,
// clamped to 1..16383.
uint16_t DelayFromText(std::u16string_view text);

class EventList {
public:
    const std::vector<EventRow>& Rows() const { return rows_; }
    int Count() const { return static_cast<int>(rows_.size()); }
    bool Full() const { return Count() >= kMaxEventRows; }
    void Clear() { rows_.clear(); }

    // The record's events as rows; a delay among them turns delay recording on.
    void Load(MacroRecord& record, const SystemKeyNames& names);
    // At `at` (-1 or the count appends); false when 125 rows exist.
    bool Insert(int at, EventRow row);
    // Deletes the given rows; returns the row to make current (the first deleted
    // position, clamped to the last row), -1 when the list is empty.
    int Delete(std::vector<int> selected);
    // Moves the selected rows by step (-1 or +1); `selected` follows them. False when
    // a row would leave the list or there are fewer than 2 rows.
    bool Move(std::vector<int>& selected, int step);
    // A delay row's new length; false when the row is not a delay.
    bool SetDelay(int row, uint16_t ms);

    // The page applied to the record: false (nothing changed) with more than 125 rows.
    // The rows become the events, the loop count comes from its box (1 when not a
    // number) and the loop mode reaches the assignment.
    bool WriteBack(MacroRecord& record, std::u16string_view loopCountText) const;

private:
    std::vector<EventRow> rows_;
};

// The list's new top row after a move: first, last are the selected range before it,
// visible the rows the list shows.
int TopAfterMove(int first, int last, int step, int visible, int top, int rows);

// The recorder: the last recorded key and time, so that auto-repeat is dropped and
// the gaps between keys become delays.
class EventRecorder {
public:
    void Reset() { *this = EventRecorder{}; }

    struct Result {
        bool isNew = false;     // a key the recorder had not just seen
        MacroEvent word = 0;    // its event word
        bool listFull = false;  // 125 rows: recording stops
        int lastRow = -1;       // the row inserted last, -1 when none
    };
    // One key from the hook. With `list` (recording) the key, and the delay before it
    // when delays are recorded, go in at insertIndex (which advances; -1 appends).
    Result Feed(const HookKey& key, uint32_t hookFlags, uint32_t time, const MacroRecord& options,
                EventList* list, int& insertIndex);

private:
    KeyCode lastCode_ = 0;
    uint32_t lastFlags_ = 0;
    bool haveFirstEvent_ = false;
    uint32_t lastTime_ = 0;
};

}  // namespace core
