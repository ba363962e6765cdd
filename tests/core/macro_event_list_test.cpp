/*
 * Drives the macro event list and its recorder with scripted input and checks the 16-bit words
 * that come out. Recorder tests turn raw scan codes and flags into keys with KeyFromHook and pass
 * them to Feed, which adds rows to an EventList at an index the test owns. List tests start from
 * ListOf or Load, then edit, move, delete or write back. Words reduces the result to plain words,
 * in which 0x4000 marks a release and 0xC000 a delay whose low 14 bits are milliseconds.
 */
#include "core/macro_event_list.h"

#include <gtest/gtest.h>

#include "core/action_catalogue.h"

namespace core {
namespace {

const NoSystemKeyNames kNames;

constexpr uint32_t kUp = 0x80;
constexpr uint32_t kExtended = 0x01;
constexpr uint32_t kInjected = 0x10;

// Drops kind and text, so one comparison covers number, order and value of the rows. Tests that
// care about kind or text look at Rows() directly.
std::vector<MacroEvent> Words(const EventList& list) {
    std::vector<MacroEvent> out;
    for (const EventRow& row : list.Rows())
        out.push_back(row.word);
    return out;
}

// Index -1 appends, so the rows keep the order of the arguments. The result of RowOfWord is
// dereferenced unchecked: pass only words that have a row, unlike several of those in the Load
// test below.
EventList ListOf(std::initializer_list<MacroEvent> words) {
    EventList list;
    for (MacroEvent w : words)
        EXPECT_TRUE(list.Insert(-1, *RowOfWord(kNames, w)));
    return list;
}

// Sets the two fields these recorder tests vary; the others stay as New() gives them.
MacroRecord RecordWith(uint8_t options, int32_t fixedDelay) {
    MacroRecord r = MacroRecord::New();
    r.recordOptions = options;
    r.fixedDelay = fixedDelay;
    return r;
}

// One keyboard event as Feed gets it, with time in milliseconds. Flags combine the bits above;
// without kUp the stroke is a press.
struct Stroke {
    uint32_t scan;
    uint32_t flags;
    uint32_t time;
};

struct RecordCase {
    const char* what;
    // In the cases below, bit 0x01 asks for delay rows and 0x02 beside it replaces the measured
    // gap with fixedDelay. With 0x00 or 0x04 no delay rows appear.
    uint8_t options;
    int32_t fixedDelay;
    // Strokes and rows need not pair up: an auto-repeat adds no row, while the single Hangul press
    // gives a press and a release.
    std::vector<Stroke> strokes;
    std::vector<MacroEvent> rows;
};

// Scan codes: 0x1D left Ctrl (usage 0xE0), 0x1E A (0x04), 0x30 B (0x05), 0xF2 Hangul.
const RecordCase kRecordCases[] = {
    {"recorded delays; the first key has none; auto-repeat dropped",
     0x05,
     20,
     {{0x1D, 0, 1000},
      {0x1D, 0, 1030},
      {0x1D, 0, 1060},
      {0x1E, 0, 1100},
      {0x1E, kUp, 1180},
      {0x1D, kUp, 1250}},
     {0x00E0, 0xC064, 0x0004, 0xC050, 0x4004, 0xC046, 0x40E0}},
    {"a pause of 8 s is stored as 5000 ms",
     0x01,
     20,
     {{0x1E, 0, 100}, {0x1E, kUp, 8100}},
     {0x0004, 0xC000 | 5000, 0x4004}},
    {"a clock step backwards counts as the longest gap",
     0x01,
     20,
     {{0x1E, 0, 5000}, {0x1E, kUp, 4000}},
     {0x0004, 0xC000 | 5000, 0x4004}},
    {"fixed delay: every gap becomes 50 ms, equal times give none",
     0x03,
     50,
     {{0x1E, 0, 0}, {0x1E, kUp, 3000}, {0x30, 0, 3000}},
     {0x0004, 0xC032, 0x4004, 0x0005}},
    {"fixed delay of 0 counts as 1 ms",
     0x03,
     0,
     {{0x1E, 0, 0}, {0x1E, kUp, 10}},
     {0x0004, 0xC001, 0x4004}},
    {"no delays", 0x04, 20, {{0x1E, 0, 0}, {0x1E, kUp, 900}}, {0x0004, 0x4004}},
    {"Hangul: press, 10 ms, release", 0x01, 20, {{0xF2, kExtended, 0}}, {0x0090, 0xC00A, 0x4090}},
    {"Hangul without delays", 0x00, 20, {{0xF2, kExtended, 0}}, {0x0090, 0x4090}},
    {"a multimedia key is a consumer event",
     0x00,
     20,
     {{0x30, kExtended | kInjected, 0}, {0x30, kExtended | kInjected | kUp, 5}},
     {0x10E9, 0x50E9}},
};

TEST(EventRecorder, ScriptedKeysGiveTheirRowsAndDelays) {
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.what);
        // Recorder and list are new for each case, because a held key or an earlier time would
        // change the next case's first rows.
        EventRecorder recorder;
        EventList list;
        int insertIndex = -1;
        const MacroRecord options = RecordWith(c.options, c.fixedDelay);
        for (const Stroke& s : c.strokes)
            recorder.Feed(KeyFromHook(kNames, 0, s.scan, s.flags), s.flags, s.time, options, &list,
                          insertIndex);
        // In the first case the repeats at 1030 and 1060 do not move the clock. A at 1100 is
        // therefore measured from 1000, and 100 ms gives 0xC000 | 100 = 0xC064.
        EXPECT_EQ(Words(list), c.rows);
    }
}

TEST(EventRecorder, RowsCarryKindAndKeyName) {
    EventRecorder recorder;
    EventList list;
    int at = -1;
    const MacroRecord options = RecordWith(0x01, 20);
    recorder.Feed(KeyFromHook(kNames, 0, 0x1D, 0), 0, 0, options, &list, at);
    recorder.Feed(KeyFromHook(kNames, 0, 0x1D, kUp), kUp, 40, options, &list, at);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Rows()[0], (EventRow{0x00E0, EventRowKind::kKeyPress, u"L-CTRL"}));
    EXPECT_EQ(list.Rows()[1], (EventRow{0xC028, EventRowKind::kDelay, u"40 ms"}));
    EXPECT_EQ(list.Rows()[2], (EventRow{0x40E0, EventRowKind::kKeyRelease, u"L-CTRL"}));
    // The tag holds the word in its upper 16 bits; the lower half is 2 for this delay row.
    EXPECT_EQ(list.Rows()[1].Tag(), 0xC0280002u);
}

TEST(EventRecorder, InsertsAtTheIndexAndKeepsTheRest) {
    EventList list = ListOf({0x0004, 0x4004, 0x0005, 0x4005, 0x0006, 0x4006});
    EventRecorder recorder;
    // Rows 0 to 3 stay in front, so the new key must land before 0x0006.
    int at = 4;  // "Start Record after" on the fourth row
    const MacroRecord options = RecordWith(0x00, 20);
    EventRecorder::Result r =
        recorder.Feed(KeyFromHook(kNames, 0, 0x2C, 0), 0, 0, options, &list, at);
    // lastRow is the position of the row just added, whereas the index passed in moves one past
    // it. That is how the release follows its press: 4, then 5, leaving the index at 6.
    EXPECT_EQ(r.lastRow, 4);
    r = recorder.Feed(KeyFromHook(kNames, 0, 0x2C, kUp), kUp, 5, options, &list, at);
    EXPECT_EQ(r.lastRow, 5);
    EXPECT_EQ(at, 6);
    EXPECT_EQ(Words(list), (std::vector<MacroEvent>{0x0004, 0x4004, 0x0005, 0x4005, 0x001D, 0x401D,
                                                    0x0006, 0x4006}));
}

TEST(EventRecorder, StopsWhenTheHundredAndTwentyFifthRowIsAdded) {
    EventList list;
    EventRecorder recorder;
    int at = -1;
    const MacroRecord options = RecordWith(0x01, 20);
    uint32_t time = 0;
    int strokes = 0;
    bool full = false;
    // The bound of 200 makes a recorder that never reports a full list fail the test instead of
    // hanging it.
    while (!full && strokes < 200) {
        // Press and release alternate because a second press of a held key would be dropped as
        // auto-repeat and add nothing.
        const uint32_t flags = (strokes % 2) ? kUp : 0;
        full =
            recorder.Feed(KeyFromHook(kNames, 0, 0x1E, flags), flags, time += 7, options, &list, at)
                .listFull;
        ++strokes;
    }
    EXPECT_TRUE(full);
    EXPECT_EQ(list.Count(), kMaxEventRows);
    // 63 keys with 62 delays between them.
    EXPECT_EQ(strokes, 63);
    // A full list refuses an insert at the front too, and keeps its rows.
    EXPECT_FALSE(list.Insert(0, *RowOfWord(kNames, 0xC014)));
    EXPECT_EQ(list.Count(), kMaxEventRows);
}

TEST(EventRecorder, ResetForgetsTheHeldKeyAndTheClock) {
    EventRecorder recorder;
    EventList list;
    int at = -1;
    const MacroRecord options = RecordWith(0x01, 20);
    recorder.Feed(KeyFromHook(kNames, 0, 0x1E, 0), 0, 100, options, &list, at);
    // Without this call the second press would count as auto-repeat. The missing delay row shows
    // that the time of 100 is forgotten as well; the list itself keeps its first row.
    recorder.Reset();
    recorder.Feed(KeyFromHook(kNames, 0, 0x1E, 0), 0, 900, options, &list, at);
    EXPECT_EQ(Words(list), (std::vector<MacroEvent>{0x0004, 0x0004}));
}

TEST(EventList, LoadSkipsWhatHasNoRowAndTurnsDelayRecordingOn) {
    MacroRecord r = MacroRecord::New();
    // Cleared first, so that the last check proves Load sets the bit in the caller's record.
    r.recordOptions = 0;
    const MacroEvent words[] = {
        0x0004,  // A
        0x2003,  // two mouse buttons at once
        0x8004,  // phase 10
        0x3004,  // source 11
        0x0000,  // no key
        0x2010,  // Forward down
        0xC0C8,  // 200 ms
        0x6010,  // Forward up
    };
    r.assignment.eventCount = static_cast<uint8_t>(std::size(words));
    std::copy(std::begin(words), std::end(words), r.assignment.events.begin());
    EventList list;
    list.Load(r, kNames);
    EXPECT_EQ(Words(list), (std::vector<MacroEvent>{0x0004, 0x2010, 0xC0C8, 0x6010}));
    // Skipped words leave no gap: word 5 of the input is row 1 of the list.
    EXPECT_EQ(list.Rows()[1].text, u"Forward");
    EXPECT_EQ(list.Rows()[1].kind, EventRowKind::kMousePress);
    EXPECT_EQ(list.Rows()[2].text, u"200 ms");
    EXPECT_EQ(list.Rows()[3].kind, EventRowKind::kMouseRelease);
    EXPECT_EQ(r.recordOptions & kRecordDelays, kRecordDelays);
}

// Numbers are clamped to 1..16383, the range of the 14 delay bits without zero. Text that cannot
// be read as a number, with or without the unit, gives 10; "12 3" is such a text.
TEST(EventList, DelayTextBecomesAClampedDelay) {
    const struct {
        std::u16string text;
        uint16_t ms;
    } cases[] = {{u"0", 1},         {u"20000", 16383}, {u"abc", 10}, {u"", 10},
                 {u" 35 ms", 35},   {u"35ms", 35},     {u"-4", 1},   {u"99999999999999", 16383},
                 {u"16383", 16383}, {u"12 3", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(DelayFromText(c.text), c.ms);
    }
    EventList list = ListOf({0x0004, 0xC014});
    // Row 0 is a key, and SetDelay changes delay rows only.
    EXPECT_FALSE(list.SetDelay(0, 50));
    EXPECT_TRUE(list.SetDelay(1, DelayFromText(u"20000")));
    EXPECT_EQ(list.Rows()[1], (EventRow{0xFFFF, EventRowKind::kDelay, u"16383 ms"}));
}

// A move is all or nothing: with rows 0 and 3 selected, row 3 stays put because row 0 has no room
// above.
TEST(EventList, MovingSelectedRows) {
    const struct {
        const char* what;
        std::vector<int> selected;
        int step;
        bool moved;
        std::vector<int> after;
        std::vector<MacroEvent> words;
    } cases[] = {
        {"rows 3 and 5 up", {2, 4}, -1, true, {1, 3}, {0x04, 0x06, 0x05, 0x08, 0x07, 0x09}},
        {"a block down", {1, 2}, +1, true, {2, 3}, {0x04, 0x07, 0x05, 0x06, 0x08, 0x09}},
        {"the first row up", {0, 3}, -1, false, {0, 3}, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},
        {"the last row down", {5}, +1, false, {5}, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventList list = ListOf({0x04, 0x05, 0x06, 0x07, 0x08, 0x09});
        // Move rewrites the selection to the new positions, so it works on a copy of the constant
        // case.
        std::vector<int> selected = c.selected;
        EXPECT_EQ(list.Move(selected, c.step), c.moved);
        EXPECT_EQ(selected, c.after);
        EXPECT_EQ(Words(list), c.words);
    }
    EventList one = ListOf({0x04});
    std::vector<int> only{0};
    EXPECT_FALSE(one.Move(only, +1));
}

TEST(EventList, MovedRowsStayInView) {
    // 20 rows, 5 visible: first..last selected, moved by step from a top row.
    const struct {
        int first, last, step, top;
    } cases[] = {{10, 10, -1, 10}, {14, 14, +1, 10}, {12, 12, +1, 10}, {1, 1, -1, 0},
                 {5, 7, -1, 5},    {8, 9, +1, 5},    {18, 18, +1, 15}, {3, 12, +1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " by " << c.step);
        // The 5 is the number of visible rows and the 20 the total.
        const int top = TopAfterMove(c.first, c.last, c.step, 5, c.top, 20);
        EXPECT_GE(top, 0);
        EXPECT_LE(top, 19);
        // The row the block moves towards is in view.
        const int lead =
            c.step < 0 ? c.first + c.step : std::min(c.last + c.step, c.first + c.step + 4);
        // For a block taller than the window, moving down, the fifth row of the moved block counts
        // instead of its end. Rows 3..12 moved by +1 give min(13, 8) = 8.
        EXPECT_GE(lead, top);
        EXPECT_LT(lead, top + 5);
    }
}

// The position is limited to the last remaining row: deleting row 4 of five gives 3, and deleting
// rows 3 and 4 gives 2. An emptied list gives -1.
TEST(EventList, DeleteMakesTheFirstDeletedPositionCurrent) {
    const struct {
        std::vector<int> selected;
        int current;
        int left;
    } cases[] = {{{1, 3}, 1, 3}, {{4}, 3, 4}, {{0, 1, 2, 3, 4}, -1, 0}, {{3, 4}, 2, 3}};
    for (const auto& c : cases) {
        EventList list = ListOf({0x04, 0x05, 0x06, 0x07, 0x08});
        EXPECT_EQ(list.Delete(c.selected), c.current);
        EXPECT_EQ(list.Count(), c.left);
    }
}

TEST(EventList, WriteBackStoresRowsAndLoopMode) {
    const struct {
        uint8_t times, untilPressed, whileHeld;
        std::u16string count;
        uint8_t type, repeatCount, loopCount;
    } cases[] = {
        {1, 0, 0, u"7", 0x08, 7, 7},
        {1, 0, 0, u"", 0x08, 1, 1},
        {0, 1, 0, u"7", 0x88, 1, 7},
        {0, 0, 1, u"7", 0x08, 0, 7},
    };
    for (const auto& c : cases) {
        MacroRecord r = MacroRecord::New();
        // Set beforehand, so the cases that expect type 0x08 prove that the flag is cleared and
        // not merely left unset.
        r.assignment.type |= kToggleRepeatFlag;
        r.assignment.events[5] = 0x1234;  // beyond the rows: kept
        r.loopTimes = c.times;
        r.loopUntilPressed = c.untilPressed;
        r.loopUntilReleased = c.whileHeld;
        const EventList list = ListOf({0x00E0, 0x0004, 0xC064, 0x4004, 0x40E0});
        ASSERT_TRUE(list.WriteBack(r, c.count));
        EXPECT_EQ(r.assignment.type, c.type);
        // The count text reaches loopCount in every mode, with 1 for an empty text. repeatCount
        // follows it only in the "times" mode; while-held stores 0.
        EXPECT_EQ(r.assignment.repeatCount, c.repeatCount);
        EXPECT_EQ(r.loopCount, c.loopCount);
        EXPECT_EQ(r.assignment.eventCount, 5);
        EXPECT_EQ(r.assignment.events[2], 0xC064);
        EXPECT_EQ(r.assignment.events[5], 0x1234);
    }
}

}  // namespace
}  // namespace core
