/*
 * Converts macro event words to readable list rows and back, edits those rows, and turns hook keys
 * into new ones. EventList::Load passes each word of a record's assignment through RowOfWord; the
 * edit methods then work on the rows alone, and WriteBack copies their words into the assignment
 * and applies the loop mode. EventRecorder::Feed adds its rows through EventList::Insert, so the
 * 125-row cap holds for recording too. A delay row carries its length twice, in the word and in
 * the text, and SetDelay changes both.
 */
#include "core/macro_event_list.h"

#include <algorithm>

#include "core/macro_store.h"

namespace core {
namespace {

constexpr uint32_t kHookUp = 0x80;
constexpr uint32_t kHookCompared = 0x91;  // extended, injected, up
constexpr uint32_t kMaxGapMs = 5000;
constexpr uint16_t kAutoReleaseDelayMs = 10;
constexpr uint16_t kNotANumberDelayMs = 10;

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// An optional sign and digits; larger values saturate.
std::optional<long long> ParseInteger(std::u16string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        // Capping after every digit keeps the next product near 10,000,000,000, well inside long
        // long, however many digits follow.
        value = std::min(value * 10 + (text[i] - u'0'), 1'000'000'000LL);
    }
    return negative ? -value : value;
}

uint16_t ClampDelay(long long ms) {
    return static_cast<uint16_t>(std::clamp<long long>(ms, 1, kMaxEventDelay));
}

}  // namespace

std::u16string DelayText(int ms) {
    const std::string digits = std::to_string(ms) + " ms";
    return std::u16string(digits.begin(), digits.end());
}

// The phase is tested first, as a delay uses all 14 lower bits and has no source field. Example:
// 0x4004 has the release phase, the keyboard source and usage 4, so it becomes a key release row
// if that key has a name.
std::optional<EventRow> RowOfWord(const SystemKeyNames& names, MacroEvent word) {
    const uint16_t phase = word & kEventPhaseMask;
    if (phase == kEventDelay)
        return EventRow{word, EventRowKind::kDelay, DelayText(EventDelayMs(word))};
    if (phase != 0 && phase != kEventRelease)
        return std::nullopt;
    const bool release = phase == kEventRelease;
    switch (EventSource(word)) {
        case kEventSourceKeyboard:
        case kEventSourceConsumer: {
            NamedKey key = KeyNameFromCode(names, KeyCodeFromEvent(word));
            if (key.name.empty())
                return std::nullopt;
            return EventRow{word, release ? EventRowKind::kKeyRelease : EventRowKind::kKeyPress,
                            std::move(key.name)};
        }
        case kEventSourceMouse: {
            const std::u16string_view name = MouseButtonName(word & kEventUsageMask);
            if (name.empty())
                return std::nullopt;
            return EventRow{word, release ? EventRowKind::kMouseRelease : EventRowKind::kMousePress,
                            std::u16string(name)};
        }
        default:
            return std::nullopt;
    }
}

// Only the part before the first "ms" counts: "250 ms" gives 250, "abc" gives 10, "0" and "-5" are
// raised to 1, and "99999" is cut to 16383.
uint16_t DelayFromText(std::u16string_view text) {
    if (const std::size_t ms = text.find(u"ms"); ms != std::u16string_view::npos)
        text = text.substr(0, ms);
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    const std::optional<long long> value = ParseInteger(text);
    return ClampDelay(value.value_or(kNotANumberDelayMs));
}

void EventList::Load(MacroRecord& record, const SystemKeyNames& names) {
    rows_.clear();
    const ButtonAssignment& a = record.assignment;
    const int count = std::min<int>(a.eventCount, kMaxEventRows);
    for (int i = 0; i < count; ++i) {
        std::optional<EventRow> row = RowOfWord(names, a.events[i]);
        // A word without a row is dropped, so the list can be shorter than the record's event
        // count, and a later WriteBack stores only the rows that remained.
        if (!row)
            continue;
        if (row->kind == EventRowKind::kDelay)
            record.recordOptions |= kRecordDelays;
        rows_.push_back(std::move(*row));
    }
}

bool EventList::Insert(int at, EventRow row) {
    if (Full())
        return false;
    if (at < 0 || at > Count())
        at = Count();
    rows_.insert(rows_.begin() + at, std::move(row));
    return true;
}

int EventList::Delete(std::vector<int> selected) {
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    int first = -1;
    // Erasing from the highest index down keeps the lower ones valid, and first ends up as the
    // lowest one erased. With 5 rows and {3, 4} selected, first is 3, 3 rows remain and the result
    // is 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (*it < 0 || *it >= Count())
            continue;
        rows_.erase(rows_.begin() + *it);
        first = *it;
    }
    if (rows_.empty())
        return -1;
    if (first < 0)
        return 0;
    return std::min(first, Count() - 1);
}

bool EventList::Move(std::vector<int>& selected, int step) {
    if (Count() < 2 || selected.empty() || (step != -1 && step != 1))
        return false;
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    if (selected.front() + step < 0 || selected.back() + step >= Count())
        return false;
    // From the end the rows move towards, so a block of rows moves as one.
    if (step < 0) {
        // Rows A B C with {1, 2} selected become B A C, then B C A, and the selection becomes {0,
        // 1}.
        for (int& r : selected) {
            std::swap(rows_[r], rows_[r - 1]);
            --r;
        }
    } else {
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            std::swap(rows_[*it], rows_[*it + 1]);
            ++*it;
        }
    }
    return true;
}

bool EventList::SetDelay(int row, uint16_t ms) {
    if (row < 0 || row >= Count() || rows_[row].kind != EventRowKind::kDelay)
        return false;
    ms = ClampDelay(ms);
    rows_[row].word = DelayEvent(ms);
    rows_[row].text = DelayText(ms);
    return true;
}

bool EventList::WriteBack(MacroRecord& record, std::u16string_view loopCountText) const {
    if (Count() > kMaxEventRows)
        return false;
    ButtonAssignment& a = record.assignment;
    for (int i = 0; i < Count(); ++i)
        a.events[i] = rows_[i].word;
    a.eventCount = static_cast<uint8_t>(Count());
    a.type &= static_cast<uint8_t>(~kToggleRepeatFlag);
    const std::optional<long long> loops = ParseInteger(loopCountText);
    // Zero is kept, 300 is cut to 255, and a negative number or no number gives 1. ApplyLoopMode
    // may copy this count into the assignment, so it has to be set first.
    record.loopCount =
        loops && *loops >= 0 ? static_cast<uint8_t>(std::min<long long>(*loops, 255)) : 1;
    ApplyLoopMode(record);
    return true;
}

// When an upward move leaves the view, the block lands on the last visible rows; after a downward
// one it lands on the first. With 10 visible rows and top 5, moving row 14 down gives newLast 15
// and top 15. A selection taller than the view counts as filling it.
int TopAfterMove(int first, int last, int step, int visible, int top, int rows) {
    const int span = last - first + 1;
    const int block = std::min(span, visible);
    const int newFirst = first + step;
    const int newLast = block < span ? newFirst + visible - 1 : last + step;
    if (newFirst < top)
        top = newFirst + block - visible;
    else if (newLast >= top + visible)
        top = top + visible - block + 1;
    return std::clamp(top, 0, std::max(rows - 1, 0));
}

EventRecorder::Result EventRecorder::Feed(const HookKey& key, uint32_t hookFlags, uint32_t time,
                                          const MacroRecord& options, EventList* list,
                                          int& insertIndex) {
    Result result;
    bool down = (hookFlags & kHookUp) == 0;
    bool autoRelease = false;
    const KeyCode usage = key.code & 0x7FFF;
    // Hangul and Hanja send no release.
    if (!IsConsumerKey(key.code) && (usage == 0x90 || usage == 0x91)) {
        // Clearing the last code makes each hook event of these keys count as new, and forcing
        // down makes it a press whatever its flags say; the release is added below.
        lastCode_ = 0;
        down = true;
        autoRelease = true;
    }
    const bool isNew =
        key.code != 0 && (key.code != lastCode_ || (hookFlags & kHookCompared) != lastFlags_);
    // A held key repeats with the same code and compared flags and stops here before lastTime_
    // changes, so the gap to its release covers the whole hold: pressed at 1000, repeated at 1500
    // and released at 1600 gives 600 ms.
    if (!isNew)
        return result;
    lastCode_ = key.code;
    lastFlags_ = hookFlags & kHookCompared;
    uint32_t gap = haveFirstEvent_ ? time - lastTime_ : 0;
    if (gap > kMaxGapMs)
        gap = kMaxGapMs;  // unsigned: a clock step backwards too
    haveFirstEvent_ = true;
    lastTime_ = time;
    result.isNew = true;
    result.word = KeyEvent(key.code, !down);
    if (list == nullptr)
        return result;

    auto put = [&](EventRow row) {
        if (!list->Insert(insertIndex, std::move(row)))
            return false;
        if (insertIndex >= 0) {
            result.lastRow = insertIndex;
            ++insertIndex;
        } else {
            result.lastRow = list->Count() - 1;
        }
        return true;
    };
    const bool delays = (options.recordOptions & kRecordDelays) != 0;
    const bool fixed = delays && (options.recordOptions & kRecordFixedDelay) != 0;
    // A zero gap makes no delay row, even in fixed mode, so the first key never gets one in front.
    if (delays && gap > 0) {
        const uint16_t ms = fixed ? ClampDelay(std::max(options.fixedDelay, 1)) : ClampDelay(gap);
        put(EventRow{DelayEvent(ms), EventRowKind::kDelay, DelayText(ms)});
    }
    const EventRow keyRow{result.word, down ? EventRowKind::kKeyPress : EventRowKind::kKeyRelease,
                          key.name};
    if (put(keyRow) && autoRelease) {
        if (delays)
            put(EventRow{DelayEvent(kAutoReleaseDelayMs), EventRowKind::kDelay,
                         DelayText(kAutoReleaseDelayMs)});
        // The mask drops the phase bits but keeps source and usage, so the release matches the
        // press.
        put(EventRow{static_cast<MacroEvent>((result.word & 0x3FFF) | kEventRelease),
                     EventRowKind::kKeyRelease, key.name});
    }
    result.listFull = list->Full();
    return result;
}

}  // namespace core
