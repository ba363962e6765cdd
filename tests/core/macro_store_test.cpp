/*
 * Exercises the macro store on files held in memory: up to 100 macros in slots, an edit buffer
 * beside them and a view that is told of changes. A typical test places an encoded image under the
 * store's path, loads it, calls one operation and compares slots, view and file. Creating,
 * deleting and importing change memory alone and reach the file through a save, whereas adopting a
 * macro from the mouse or a profile writes the file itself when it adds something. The last tests
 * cover free functions for names, shortcut modifiers and loop modes, which need no store.
 */
#include "core/macro_store.h"

#include <gtest/gtest.h>

#include "core/action_catalogue.h"
#include "core/byte_order.h"
#include "core/checksum.h"
#include "tests/support/memory_file_io.h"

namespace core {
namespace {

const char* const kStorePath = "/cfg/macro.kiv";

// The editor's list as the store keeps it in step.
class RecordingList : public MacroListView {
public:
    std::vector<std::u16string> items;
    int namesChanged = 0;
    int adopted = 0;
    std::u16string nameBox;

    void ClearItems() override { items.clear(); }
    void AddItem(const std::u16string& name) override { items.push_back(name); }
    // at() throws on an index the list does not have, so a store that gets out of step with its
    // view fails the test here.
    void SetItem(int i, const std::u16string& name) override { items.at(i) = name; }
    void RemoveItem(int i) override { items.erase(items.begin() + i); }
    void ShowEditBufferName(const std::u16string& name) override { nameBox = name; }
    void MacroNamesChanged() override { ++namesChanged; }
    void StoreAdopted() override { ++adopted; }
};

// Starts from the macro template and sets eventCount to the number of events given. Entries past
// that count keep what the template holds.
ButtonAssignment MacroWithEvents(std::initializer_list<MacroEvent> events) {
    ButtonAssignment a = MacroTemplate();
    a.eventCount = static_cast<uint8_t>(events.size());
    std::size_t i = 0;
    for (MacroEvent e : events)
        a.events[i++] = e;
    return a;
}

class MacroStoreTest : public ::testing::Test {
protected:
    MemoryFileIo io;
    RecordingList list;
    // Declared after io and list because members are built in this order and destroyed in reverse:
    // the store is given io when it is built and a pointer to list in SetUp.
    MacroStore store{io, kStorePath};

    // Attaches the view before a test loads anything, so that the first load already fills the
    // list.
    void SetUp() override { store.SetView(&list); }

    // A store file holding these named macros, each with distinct events.
    void WriteStore(std::initializer_list<std::u16string_view> names) {
        MacroStoreImage image;
        for (std::u16string_view name : names) {
            MacroRecord r = MacroRecord::New();
            r.SetName(name);
            // count is still the index of the record being built, so the first macro gets event
            // 0x0004, the second 0x0005 and so on. Distinct events let the tests on matching tell
            // the macros apart.
            r.assignment = MacroWithEvents({static_cast<MacroEvent>(0x0004 + image.count)});
            image.slots[image.count++] = r;
        }
        io.files[kStorePath] = image.Encode();
        // Loading at once makes slots, view and file agree before the test proper begins.
        store.LoadStore(true);
    }
    std::vector<uint8_t> File() const { return io.files.at(kStorePath); }
    std::vector<uint8_t> MacroFile(std::u16string_view name, ButtonAssignment a) {
        MacroRecord r = MacroRecord::New();
        r.SetName(name);
        // Differs from the loop count of a new record, which is 1, so a test can tell whose header
        // an imported macro ended up with.
        r.loopCount = 7;
        r.assignment = a;
        auto bytes = EncodeMacroFile(r);
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(MacroStoreTest, MissingFileBecomesAnEmptyValidStore) {
    // false says that no stored macros were loaded, yet the store is ready for use and an empty
    // image now lies under its path.
    EXPECT_FALSE(store.LoadStore(true));
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(File(), MacroStoreImage{}.Encode());
    EXPECT_TRUE(list.items.empty());
}

TEST_F(MacroStoreTest, DamagedFilesAreReplacedByAnEmptyStore) {
    std::vector<uint8_t> valid = [] {
        MacroStoreImage image;
        image.count = 1;
        image.slots[0] = MacroRecord::New();
        image.slots[0].SetName(u"Keep");
        return image.Encode();
    }();
    std::vector<uint8_t> count101 = valid;
    // 101 is one more than the store has slots. The checksum is then recomputed over everything
    // before it, 2 bytes of count and 100 records of 300 bytes, so the count is the sole reason to
    // refuse this file.
    PutU16LE(count101.data(), 101);
    PutU16LE(count101.data() + 30002,
             Checksum16(std::span<const uint8_t>(count101).first(30002), 0xDBDB));
    std::vector<uint8_t> badSum = valid;
    badSum[100] ^= 1;
    // Loses exactly the two checksum bytes, while the next file has one byte too many after valid
    // content. The size has to match exactly in both directions.
    std::vector<uint8_t> shortFile(valid.begin(), valid.end() - 2);
    std::vector<uint8_t> longFile = valid;
    longFile.push_back(0);

    for (const auto& bad : {count101, badSum, shortFile, longFile}) {
        io.files[kStorePath] = bad;
        EXPECT_FALSE(store.LoadStore(true));
        EXPECT_EQ(store.Count(), 0);
        EXPECT_EQ(File(), MacroStoreImage{}.Encode());
    }
    // The cross-check: the image the bad files were made from does load, so each was refused for
    // its own damage.
    io.files[kStorePath] = valid;
    EXPECT_TRUE(store.LoadStore(true));
    EXPECT_EQ(list.items, std::vector<std::u16string>{u"Keep"});
}

TEST_F(MacroStoreTest, LoadingForcesTheSixteenthNameUnitToZero) {
    MacroStoreImage image;
    image.count = 1;
    // Fills all sixteen units and leaves no terminator. Loading cuts the name to fifteen units
    // instead of treating the file as damaged.
    image.slots[0].name.fill(u'N');
    io.files[kStorePath] = image.Encode();
    store.LoadStore(true);
    EXPECT_EQ(list.items.at(0), std::u16string(15, u'N'));
    EXPECT_EQ(store.Slot(0).name[15], 0);
}

TEST_F(MacroStoreTest, FailedSaveKeepsTheOldFile) {
    WriteStore({u"A"});
    auto before = File();
    // Makes memory differ from the file, so a write that went through in spite of the failure
    // would show in the comparison.
    store.NewMacro(u"B");
    io.failWrites = true;
    EXPECT_FALSE(store.SaveStore());
    EXPECT_EQ(File(), before);
    EXPECT_EQ(store.Count(), 2);  // memory unchanged
}

TEST_F(MacroStoreTest, NewMacroAppendsAndRefusesTheHundredAndFirst) {
    WriteStore({});
    // Each call must return the index of the slot it filled, 0 to 99. The call after that finds no
    // slot and returns -1 without adding an item to the view.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(store.NewMacro(u""), i);
    EXPECT_EQ(store.NewMacro(u"X"), -1);
    EXPECT_EQ(list.items.size(), 100u);
    EXPECT_EQ(store.Slot(99), MacroRecord::New());
}

TEST_F(MacroStoreTest, NewMacroResetsTheEditBufferAndShowsTheName) {
    WriteStore({u"A"});
    // Stands for settings left from editing another macro; they must not carry over into the new
    // one.
    store.EditBuffer().loopCount = 99;
    int i = store.NewMacro(u"Fresh");
    EXPECT_EQ(i, 1);
    EXPECT_EQ(store.EditBuffer().loopCount, 1);
    EXPECT_EQ(store.Slot(1).Name(), u"Fresh");
    EXPECT_EQ(list.items.back(), u"Fresh");
    EXPECT_EQ(list.nameBox, u"Fresh");
}

TEST_F(MacroStoreTest, NameUnnamedMacrosSkipsNumbersInUse) {
    WriteStore({u"", u"New-00001", u"", u""});
    // Slots are named in order, each with the next free number: slot 0 skips 00001, which slot 1
    // holds, and gets 00002, then slots 2 and 3 get 00003 and 00004. The view hears of it once for
    // all three, and a second call returns false because no slot is left unnamed.
    EXPECT_TRUE(store.NameUnnamedMacros(true, -1));
    EXPECT_EQ(list.items, (std::vector<std::u16string>{u"New-00002", u"New-00001", u"New-00003",
                                                       u"New-00004"}));
    EXPECT_EQ(list.namesChanged, 1);
    EXPECT_FALSE(store.NameUnnamedMacros(true, -1));
}

TEST_F(MacroStoreTest, NameUnnamedMacrosCanNameOnlyTheSelection) {
    WriteStore({u"", u""});
    // The edit buffer holds a copy of the selected macro, so the generated name has to reach it as
    // well as the slot.
    store.EditBuffer() = store.Slot(1);
    EXPECT_TRUE(store.NameUnnamedMacros(false, 1));
    EXPECT_EQ(store.Slot(0).Name(), u"");
    EXPECT_EQ(store.Slot(1).Name(), u"New-00001");
    EXPECT_EQ(store.EditBuffer().Name(), u"New-00001");
}

TEST_F(MacroStoreTest, CopyNamesUseTheFirstFreeNumber) {
    WriteStore({u"Copy-00000", u"Copy-00002"});
    // Copy numbers start at 0, unlike those of new macros, and gaps are filled: 00000 is taken,
    // 00001 is free, so 00002 does not matter.
    EXPECT_EQ(store.CopyName(), u"Copy-00001");
}

TEST_F(MacroStoreTest, DeleteMovesLaterSlotsDownAndPicksTheNextSelection) {
    WriteStore({u"A", u"B", u"C"});
    // The result is the index to select next. With B gone, C has moved down to slot 1, so the
    // selection stays at 1; an emptied store gives -1.
    EXPECT_EQ(store.DeleteMacro(1), 1);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Slot(1).Name(), u"C");
    EXPECT_EQ(list.items, (std::vector<std::u16string>{u"A", u"C"}));
    EXPECT_EQ(store.DeleteMacro(1), 0);  // the last one: select the new last
    EXPECT_EQ(store.DeleteMacro(0), -1);
    EXPECT_EQ(store.Count(), 0);
    // Compares the whole image, not just the count: slots that became free must be blank again, or
    // remains of deleted macros would end up in the file.
    EXPECT_EQ(store.Image().Encode(), MacroStoreImage{}.Encode());
}

TEST_F(MacroStoreTest, RenameAndSetEditBufferNameCutToFifteen) {
    WriteStore({u"A"});
    // Eighteen units go in and fifteen come out, the same in the slot, the view and the edit
    // buffer.
    store.RenameMacro(0, u"0123456789ABCDEFGH", true);
    EXPECT_EQ(store.Slot(0).Name(), u"0123456789ABCDE");
    EXPECT_EQ(list.items[0], u"0123456789ABCDE");
    EXPECT_EQ(store.EditBuffer().Name(), u"0123456789ABCDE");
    store.SetEditBufferName(0, u"");  // refused
    EXPECT_EQ(store.Slot(0).Name(), u"0123456789ABCDE");
    store.SetEditBufferName(5, u"Out");  // outside the store
    EXPECT_EQ(store.Count(), 1);
}

TEST_F(MacroStoreTest, FindMacroByEventsComparesOnlyTheUsedEvents) {
    WriteStore({});
    MacroRecord a = MacroRecord::New();
    a.assignment = MacroWithEvents({0x0004, 0x4004});
    a.assignment.events[5] = 0x1234;  // beyond eventCount: not compared
    store.AppendRecord(u"First", a);
    MacroRecord b = a;
    // Neither the repeat count nor the entries past the used events may keep this record from
    // matching the probe.
    b.assignment.repeatCount = 9;
    b.assignment.events[5] = 0;
    store.AppendRecord(u"Second", b);
    ButtonAssignment probe = MacroWithEvents({0x0004, 0x4004});
    EXPECT_EQ(store.FindMacroByEvents(probe, 0), 0);
    // The second argument is the slot to start from, and a negative one counts as 0. Starting at 1
    // passes over the first match, and starting at 2, behind the last macro, finds nothing.
    EXPECT_EQ(store.FindMacroByEvents(probe, -5), 0);
    EXPECT_EQ(store.FindMacroByEvents(probe, 1), 1);
    EXPECT_EQ(store.FindMacroByEvents(probe, 2), -1);
    // The number of events must agree too: the probe is now just the beginning of both stored
    // macros and matches neither.
    probe.eventCount = 1;
    EXPECT_EQ(store.FindMacroByEvents(probe, 0), -1);
}

TEST_F(MacroStoreTest, ImportNamesTheMacroAfterTheNamesInUse) {
    // A name in use gets the next free number, so Jump beside Jump and Jump#1 becomes Jump#2. The
    // result keeps to fifteen units: #1 takes two of them, which leaves thirteen of
    // ABCDEFGHIJKLMNO. If the single stored macro already has the file's name, nothing is imported
    // and -1 comes back.
    struct Case {
        std::vector<std::u16string> stored;
        std::u16string fileName;
        std::u16string expected;  // "" when the import does nothing
    } cases[] = {
        {{u"Jump", u"Jump#1", u"Other"}, u"Jump", u"Jump#2"},
        {{u"Jump"}, u"Jump", u""},
        {{}, u"Jump", u"Jump"},
        {{u"ABCDEFGHIJKLMNO", u"X"}, u"ABCDEFGHIJKLMNO", u"ABCDEFGHIJKLM#1"},
        {{u"X"}, u"Jump", u"Jump"},
    };
    for (const Case& c : cases) {
        MacroStoreImage image;
        for (const auto& n : c.stored) {
            image.slots[image.count] = MacroRecord::New();
            image.slots[image.count++].SetName(n);
        }
        io.files[kStorePath] = image.Encode();
        store.LoadStore(true);
        io.files["/in.macro"] = MacroFile(c.fileName, MacroWithEvents({0x0005}));
        int target = store.ImportMacro("/in.macro");
        if (c.expected.empty()) {
            EXPECT_EQ(target, -1) << c.stored.size();
            EXPECT_EQ(store.Count(), static_cast<int>(c.stored.size()));
            continue;
        }
        ASSERT_GE(target, 0);
        EXPECT_EQ(store.Slot(target).Name(), c.expected);
        EXPECT_EQ(list.items.at(target), c.expected);
        EXPECT_EQ(store.Slot(target).assignment.events[0], 0x0005);
    }
}

TEST_F(MacroStoreTest, ImportReusesTheFirstUnnamedSlotAndKeepsTheEditorHeader) {
    WriteStore({u"A", u"", u"C"});
    store.EditBuffer() = store.Slot(0);
    // Differs both from a new record's 1 and from the file's 7, so the loop count in the filled
    // slot shows where its header came from.
    store.EditBuffer().loopCount = 3;
    io.files["/in.macro"] = MacroFile(u"Jump", MacroWithEvents({0x0009, 0x4009}));
    EXPECT_EQ(store.ImportMacro("/in.macro"), 1);
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Slot(1).Name(), u"Jump");
    EXPECT_EQ(store.Slot(1).loopCount, 3);  // the editor's header, not the file's 7
    EXPECT_EQ(store.Slot(1).assignment.eventCount, 2);
    EXPECT_GE(list.namesChanged, 1);
    // Nothing is written until the dialog is confirmed.
    EXPECT_EQ(store.Image().count, 3);
    // A second store on the same files shows what is on disk; loading again through the first
    // would throw away the import being checked.
    MacroStore reread(io, kStorePath);
    reread.LoadStore(false);
    EXPECT_EQ(reread.Slot(1).Name(), u"");
}

TEST_F(MacroStoreTest, ImportRejectsBadFilesAndAFullStore) {
    WriteStore({u"A"});
    auto good = MacroFile(u"Jump", MacroWithEvents({0x0005}));
    auto badSum = good;
    // Byte 301 is the last of the 302 and belongs to the checksum, so the macro itself is intact
    // and the checksum alone is wrong.
    badSum[301] ^= 1;
    auto shortFile = std::vector<uint8_t>(good.begin(), good.end() - 1);
    for (const auto& bad : {badSum, shortFile}) {
        io.files["/in.macro"] = bad;
        EXPECT_EQ(store.ImportMacro("/in.macro"), -1);
        EXPECT_EQ(store.Count(), 1);
    }
    EXPECT_EQ(store.ImportMacro("/missing.macro"), -1);
    // Fills the store with unnamed macros. An import normally reuses such a slot, but a store with
    // 100 macros refuses before it comes to that.
    for (int i = 1; i < 100; ++i)
        store.NewMacro(u"");
    io.files["/in.macro"] = good;
    EXPECT_EQ(store.ImportMacro("/in.macro"), -1);
}

TEST_F(MacroStoreTest, ExportWritesTheEditBufferWithItsChecksum) {
    store.EditBuffer() = MacroRecord::New();
    EXPECT_FALSE(store.ExportMacro("/out.macro"));  // no name
    // The refusal must come before the file is created, or an empty export would be left behind.
    EXPECT_EQ(io.files.count("/out.macro"), 0u);
    store.EditBuffer().SetName(u"Jump");
    store.EditBuffer().assignment = MacroWithEvents({0x0004});
    EXPECT_TRUE(store.ExportMacro("/out.macro"));
    auto bytes = io.files.at("/out.macro");
    ASSERT_EQ(bytes.size(), 302u);
    auto record = DecodeMacroFile(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, store.EditBuffer());
}

TEST_F(MacroStoreTest, DeviceMacroTakesTheNameOfTheStoredMacroWithTheSameEvents) {
    WriteStore({u"A", u"B"});
    MacroRecord fromMouse;
    // These are B's events with another type and repeat count, which shows that the lookup goes by
    // events alone.
    fromMouse.assignment = store.Slot(1).assignment;
    fromMouse.assignment.type = kAssignMacro | kToggleRepeatFlag;
    fromMouse.assignment.repeatCount = 0;
    fromMouse.shortcutModifiers = {1, 1, 0, 0};
    int writes = io.writes;
    store.AdoptDeviceMacro(fromMouse);
    EXPECT_EQ(fromMouse.Name(), u"B");
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(io.writes, writes);  // nothing added, nothing written
    // The loop mode comes from the assignment: the toggle flag turns into loopUntilPressed with
    // loopTimes at 0, and a repeat count of 0 becomes a loop count of 1.
    EXPECT_EQ(fromMouse.loopUntilPressed, 1);
    EXPECT_EQ(fromMouse.loopTimes, 0);
    EXPECT_EQ(fromMouse.loopCount, 1);
    EXPECT_EQ(fromMouse.recordOptions, 0x05);
    EXPECT_EQ(fromMouse.fixedDelay, 20);
    EXPECT_EQ(fromMouse.shortcutModifiers[1], 1);  // bytes 41..45 stay
}

TEST_F(MacroStoreTest, UnknownDeviceMacroIsAddedAsBracketedNumber) {
    WriteStore({u"[00000]"});
    MacroRecord fromMouse;
    fromMouse.assignment = MacroWithEvents({0x0010, 0x4010});
    fromMouse.assignment.repeatCount = 4;
    // No stored macro has these events, so the record is added under the first free bracketed
    // number; [00000] is taken, which makes it [00001]. The caller's record gets the same name.
    store.AdoptDeviceMacro(fromMouse);
    EXPECT_EQ(fromMouse.Name(), u"[00001]");
    EXPECT_EQ(fromMouse.loopTimes, 1);
    EXPECT_EQ(fromMouse.loopCount, 4);
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Slot(1).Name(), u"[00001]");
    EXPECT_EQ(store.Slot(1).loopCount, 1);  // a new record's header
    // Decoded from the file without a save by the test, which proves that the adoption wrote the
    // store itself.
    auto saved = MacroStoreImage::Decode(File());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->count, 2);
    EXPECT_EQ(list.adopted, 1);
}

TEST_F(MacroStoreTest, DeviceMacroWithoutEventsChangesNothing) {
    int writes = io.writes;
    MacroRecord empty;
    store.AdoptDeviceMacro(empty);
    // With no events there is nothing to look up, so neither the file nor the record passed in may
    // change.
    EXPECT_EQ(io.writes, writes);
    EXPECT_EQ(empty, MacroRecord{});
}

TEST_F(MacroStoreTest, NamedMacroFromAProfile) {
    // Unknown name: added under its own name with its own header.
    WriteStore({u"A"});
    MacroRecord r = MacroRecord::New();
    r.SetName(u"Jump");
    // Must survive in the slot: a macro from a profile brings its own header, whereas one from the
    // mouse is stored with a new record's.
    r.loopCount = 5;
    r.assignment = MacroWithEvents({0x0020});
    store.AdoptNamedMacro(r);
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Slot(1).Name(), u"Jump");
    EXPECT_EQ(store.Slot(1).loopCount, 5);

    // Same name and events: nothing changes.
    MacroRecord same = r;
    store.AdoptNamedMacro(same);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(same.Name(), u"Jump");

    // Same name, other events: added as Jump#1.
    MacroRecord other = r;
    other.assignment = MacroWithEvents({0x0021});
    // The record is passed by reference and takes the name under which the store filed it, so the
    // caller can go on using that name.
    store.AdoptNamedMacro(other);
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(other.Name(), u"Jump#1");
    EXPECT_EQ(store.Slot(2).Name(), u"Jump#1");

    // Same name, events of Jump#1: takes that name, nothing added.
    MacroRecord again = r;
    again.assignment = MacroWithEvents({0x0021});
    store.AdoptNamedMacro(again);
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(again.Name(), u"Jump#1");
}

// With a macro dialog open the store in memory holds edits that only its confirmation
// saves: an adoption writes the file without them and adds its macro beside them.
TEST_F(MacroStoreTest, AdoptionWhileAnEditorIsOpenKeepsItsUnsavedEdits) {
    WriteStore({u"A", u"B"});
    store.SetEditorOpen(true);
    store.DeleteMacro(0);  // unsaved: A goes, New comes
    store.NewMacro(u"New");
    MacroRecord fromMouse;
    fromMouse.assignment = MacroWithEvents({0x0030, 0x4030});
    // The macro goes to two places: the slots in memory hold B and New, the file still holds A and
    // B, and each gains [00000] as its third entry.
    store.AdoptDeviceMacro(fromMouse);
    EXPECT_EQ(fromMouse.Name(), u"[00000]");
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Slot(0).Name(), u"B");
    EXPECT_EQ(store.Slot(1).Name(), u"New");
    EXPECT_EQ(store.Slot(2).Name(), u"[00000]");
    EXPECT_EQ(list.adopted, 1);
    auto saved = MacroStoreImage::Decode(File());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->count, 3) << "the file has what it had, and the adopted macro";
    EXPECT_EQ(saved->slots[0].Name(), u"A");
    EXPECT_EQ(saved->slots[2].Name(), u"[00000]");

    MacroRecord named = MacroRecord::New();
    named.SetName(u"Jump");
    named.assignment = MacroWithEvents({0x0031});
    store.AdoptNamedMacro(named);
    ASSERT_EQ(store.Count(), 4);
    EXPECT_EQ(store.Slot(3).Name(), u"Jump");
    // The file now holds A, B, [00000] and Jump; the slots in memory hold B, New, [00000] and
    // Jump.
    EXPECT_EQ(MacroStoreImage::Decode(File())->count, 4);

    // Closed, the store follows the file again.
    store.SetEditorOpen(false);
    MacroRecord later;
    later.assignment = MacroWithEvents({0x0032});
    // Starts from the file again: its four macros and this one make five, A is back in slot 0, and
    // the edits that were not confirmed are gone.
    store.AdoptDeviceMacro(later);
    EXPECT_EQ(store.Slot(0).Name(), u"A");
    EXPECT_EQ(store.Count(), 5);
}

TEST(MacroNamingTest, NumberedNamesKeepFifteenCharacters) {
    EXPECT_EQ(NumberedName(u"Jump", 2), u"Jump#2");
    EXPECT_EQ(NumberedName(u"ABCDEFGHIJKLMNO", 1), u"ABCDEFGHIJKLM#1");
    // The longer the number, the more of the name gives way: #100 takes four units and leaves
    // eleven.
    EXPECT_EQ(NumberedName(u"ABCDEFGHIJKLMNO", 100), u"ABCDEFGHIJK#100");
}

TEST(MacroNamingTest, ShortcutModifiersFollowTheEvents) {
    MacroRecord r;
    r.shortcutNone = 1;
    r.assignment.type = kAssignShortcut;
    r.assignment.eventCount = 5;
    // The first four events are the places of the four modifiers and the fifth is the key. Places
    // 0 and 2 are not zero, which gives the flags 1, 0, 1, 0 and clears shortcutNone.
    r.assignment.events = {0x0100, 0, 0x0400, 0, 0x003E};
    DeriveShortcutModifiers(r);
    EXPECT_EQ(r.shortcutModifiers, (std::array<uint8_t, 4>{1, 0, 1, 0}));
    EXPECT_EQ(r.shortcutNone, 0);

    MacroRecord few;
    few.shortcutNone = 1;
    // Three events cannot hold four modifiers and a key, so the record is left as it is, although
    // event 0 alone would set the first modifier.
    few.assignment.eventCount = 3;
    few.assignment.events[0] = 0x0100;
    DeriveShortcutModifiers(few);
    EXPECT_EQ(few.shortcutNone, 1);
    EXPECT_EQ(few.shortcutModifiers[0], 0);
}

TEST(MacroNamingTest, LoopModeReachesTheAssignment) {
    MacroRecord r = MacroRecord::New();
    r.assignment.type = kAssignMacro | kToggleRepeatFlag;
    r.loopCount = 6;
    // A new record starts in the mode that repeats a number of times, so the flag left in the type
    // is removed and the loop count of 6 becomes the repeat count.
    ApplyLoopMode(r);  // times
    EXPECT_EQ(r.assignment.type, kAssignMacro);
    EXPECT_EQ(r.assignment.repeatCount, 6);
    r.loopTimes = 0;
    r.loopUntilPressed = 1;
    // The same record runs through all three modes, so each call also has to undo the one before:
    // here the flag comes back and the repeat count stays 6.
    ApplyLoopMode(r);
    EXPECT_EQ(r.assignment.type, kAssignMacro | kToggleRepeatFlag);
    EXPECT_EQ(r.assignment.repeatCount, 6);
    r.loopUntilPressed = 0;
    r.loopUntilReleased = 1;
    // Looping until release has no flag of its own; it is written as the plain macro type with a
    // repeat count of 0.
    ApplyLoopMode(r);
    EXPECT_EQ(r.assignment.type, kAssignMacro);
    EXPECT_EQ(r.assignment.repeatCount, 0);
}

}  // namespace
}  // namespace core
