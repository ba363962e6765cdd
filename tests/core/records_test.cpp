/*
 * Pins down, byte by byte, how macros are stored, so that a change of layout shows up here first.
 * The formats nest: event words fill a 254-byte button assignment, the assignment sits at byte 46
 * of a 300-byte macro record, and records go into the 30004-byte store or, one at a time, into a
 * 302-byte exchange file. Both files end in the same 16-bit byte sum but start it from different
 * values, 0xDBDB for the store and 0x9999 for the exchange file. Most tests set fields, encode,
 * look at fixed offsets and then decode again to compare the whole.
 */
#include <gtest/gtest.h>

#include "core/action_catalogue.h"
#include "core/byte_order.h"
#include "core/checksum.h"
#include "core/macro_event.h"
#include "core/macro_files.h"
#include "core/macro_record.h"

namespace core {
namespace {

// In these cases a key code with 0x8000 set becomes a word with 0x1000 in its place, and a release
// adds 0x4000: 0x80E9 gives 0x10E9 down and 0x50E9 up. The way back drops the release bit, so both
// words return the same key.
TEST(MacroEventTest, KeyCodesBecomeEventWordsAndBack) {
    struct Case {
        KeyCode key;
        bool release;
        MacroEvent word;
    } cases[] = {
        {0x0004, false, 0x0004},  // A down
        {0x0004, true, 0x4004},   // A up
        {0x80E9, false, 0x10E9},  // Volume+ down
        {0x80E9, true, 0x50E9},  {0x8223, false, 0x1223},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyEvent(c.key, c.release), c.word) << std::hex << c.key;
        EXPECT_EQ(KeyCodeFromEvent(c.word), c.key) << std::hex << c.word;
    }
    // Mouse words carry 0x2000 plus the button and share the release bit of the keys, hence 0x2001
    // down and 0x6001 up.
    EXPECT_EQ(MouseEvent(kMouseLeft, false), 0x2001);
    EXPECT_EQ(MouseEvent(kMouseLeft, true), 0x6001);
    // A delay is 0xC000 plus its length, so 20 gives 0xC014. That range includes the 0x4000 bit,
    // which is why a key release such as 0x4004 must be told apart from a delay.
    EXPECT_EQ(DelayEvent(20), 0xC014);
    EXPECT_TRUE(IsDelayEvent(0xC014));
    EXPECT_FALSE(IsDelayEvent(0x4004));
}

TEST(ChecksumTest, SumsBytesFromStartModulo65536) {
    std::vector<uint8_t> bytes(300, 0xFF);
    // The total is 39321 + 76500 = 115821, which passes 65536 once and leaves 50285. The input is
    // long enough that a sum without the wrap would not fit the result.
    EXPECT_EQ(Checksum16(bytes, 0x9999), static_cast<uint16_t>(0x9999 + 300 * 0xFF));
    // With no bytes to add, the start value comes back unchanged.
    EXPECT_EQ(Checksum16({}, 0xDBDB), 0xDBDB);
}

TEST(ButtonAssignmentTest, LayoutIsByteExact) {
    ButtonAssignment a;
    a.type = 0x88;
    a.actionId = 7;
    a.repeatCount = 3;
    a.eventCount = 2;
    a.events[0] = 0x2001;
    a.events[1] = 0xC014;
    // The last of the 125 event slots, at byte 4 + 2 * 124 = 252. It lies beyond eventCount, so
    // the round trip below also proves that unused slots are kept.
    a.events[124] = 0xABCD;
    auto bytes = a.Encode();
    EXPECT_EQ(bytes[0], 0x88);
    EXPECT_EQ(bytes[1], 7);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 2);
    EXPECT_EQ(bytes[4], 0x01);
    EXPECT_EQ(bytes[5], 0x20);
    EXPECT_EQ(bytes[6], 0x14);
    EXPECT_EQ(bytes[7], 0xC0);
    EXPECT_EQ(bytes[252], 0xCD);
    EXPECT_EQ(bytes[253], 0xAB);
    EXPECT_EQ(ButtonAssignment::Decode(bytes), a);
    // The type byte holds two things: 0x88 is type 8 with the toggle flag 0x80 on top.
    EXPECT_EQ(a.Type(), 8);
    EXPECT_TRUE(a.ToggleRepeat());
}

// Decoding keeps an impossible count so that encoding returns the same bytes; code that walks the
// events has to go through UsedEvents, which stops at the 125 slots that exist.
TEST(ButtonAssignmentTest, OversizedEventCountIsKeptButClampedForUse) {
    std::array<uint8_t, ButtonAssignment::kSize> bytes{};
    bytes[3] = 200;
    ButtonAssignment a = ButtonAssignment::Decode(bytes);
    EXPECT_EQ(a.eventCount, 200);
    EXPECT_EQ(a.UsedEvents().size(), 125u);
    EXPECT_EQ(a.Encode(), bytes);
}

TEST(MacroRecordTest, NewRecordHasTheDefaults) {
    MacroRecord r = MacroRecord::New();
    auto b = r.Encode();
    // The name takes 16 UTF-16 units, so 32 bytes, and a new record leaves it empty.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[32], 1);     // loopCount
    EXPECT_EQ(b[33], 0x05);  // record delays, record after
    EXPECT_EQ(GetI32LE(b.data() + 34), 20);
    EXPECT_EQ(b[38], 1);  // loop mode times
    EXPECT_EQ(b[39], 0);
    EXPECT_EQ(b[40], 0);
    for (int i = 41; i < 46; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // The macro template: type 8, actionId 7, repeat 1, no events, 0xC00A fill.
    EXPECT_EQ(b[46], 8);
    EXPECT_EQ(b[47], 7);
    EXPECT_EQ(b[48], 1);
    EXPECT_EQ(b[49], 0);
    // First and last event slot: 46 + 4 = 50, and 50 + 2 * 124 = 298. The fill therefore reaches
    // the end of the 300-byte record.
    EXPECT_EQ(GetU16LE(b.data() + 50), 0xC00A);
    EXPECT_EQ(GetU16LE(b.data() + 298), 0xC00A);
}

TEST(MacroRecordTest, FieldsRoundTripAtTheirOffsets) {
    MacroRecord r = MacroRecord::New();
    r.SetName(u"Jump");
    r.fixedDelay = -2;
    r.shortcutNone = 1;
    r.shortcutModifiers = {1, 0, 1, 0};
    r.assignment.eventCount = 1;
    r.assignment.events[0] = 0x0004;
    auto b = r.Encode();
    // Name units are little-endian, two bytes each: the fourth letter starts at byte 6 and the
    // terminator at byte 8.
    EXPECT_EQ(b[0], 'J');
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[6], 'p');
    EXPECT_EQ(b[8], 0);
    // The delay is signed and stored in two's complement, so -2 reads as 0xFFFFFFFE when taken as
    // unsigned.
    EXPECT_EQ(GetU32LE(b.data() + 34), 0xFFFFFFFEu);
    EXPECT_EQ(b[41], 1);
    // The four modifier flags follow shortcutNone at bytes 42 to 45; {1, 0, 1, 0} sets 42 and 44.
    EXPECT_EQ(b[42], 1);
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(b[49], 1);
    EXPECT_EQ(MacroRecord::Decode(b), r);
}

// A stored macro picked for a button keeps its name and events and takes the options.
TEST(MacroRecordTest, CopyOptionsFromKeepsNameAndAssignment) {
    MacroRecord stored = MacroRecord::New();
    stored.SetName(u"Walk");
    stored.assignment.eventCount = 3;
    MacroRecord options = MacroRecord::New();
    options.SetName(u"Other");
    options.loopCount = 7;
    options.fixedDelay = 123;
    options.loopUntilReleased = 1;
    options.shortcutModifiers = {1, 0, 1, 0};
    MacroRecord picked = stored;
    picked.CopyOptionsFrom(options);
    EXPECT_EQ(picked.Name(), u"Walk");
    EXPECT_EQ(picked.assignment, stored.assignment);
    // Comparing whole records covers every option at once, but a field that was not copied shows
    // up only if options holds something other than the default. Give a new option a distinct
    // value above.
    MacroRecord expected = options;
    expected.name = stored.name;
    expected.assignment = stored.assignment;
    EXPECT_EQ(picked, expected);
}

TEST(MacroRecordTest, NamesAreCutToFifteenUnits) {
    MacroRecord r;
    r.SetName(u"ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(r.Name(), u"ABCDEFGHIJKLMNO");
    // Unit 15 is reserved for the terminator, which leaves 15 for text.
    EXPECT_EQ(r.name[15], 0);
    // A stored name without terminator reads as 16 units until loading forces unit 15.
    r.name.fill(u'x');
    EXPECT_EQ(r.Name().size(), 16u);
    r.TerminateName();
    EXPECT_EQ(r.Name(), std::u16string(15, u'x'));
}

// Zero bytes add nothing, so the checksum is its own start value. It also shows that the slots of
// an empty store are all zero and not filled by MacroRecord::New(), which would put 1 into
// loopCount.
TEST(MacroStoreImageTest, EmptyStoreFileIsZerosEndingInTheStartValue) {
    std::vector<uint8_t> bytes = MacroStoreImage{}.Encode();
    ASSERT_EQ(bytes.size(), 30004u);
    for (std::size_t i = 0; i < 30002; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[30002], 0xDB);
    EXPECT_EQ(bytes[30003], 0xDB);
}

TEST(MacroStoreImageTest, SlotsSitAtTwoPlus300TimesIndex) {
    MacroStoreImage image;
    image.count = 2;
    image.slots[1].SetName(u"Q");
    // Slot 99 lies far beyond count, yet it is written too: the file has a fixed size and holds
    // all 100 slots.
    image.slots[99].loopCount = 9;
    auto bytes = image.Encode();
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2 + 300], 'Q');
    EXPECT_EQ(bytes[2 + 99 * 300 + 32], 9);
    // The sum covers the count and all slots, 2 + 100 * 300 = 30002 bytes, but not the two bytes
    // it is stored in.
    uint16_t sum = Checksum16(std::span<const uint8_t>(bytes).first(30002), 0xDBDB);
    EXPECT_EQ(GetU16LE(bytes.data() + 30002), sum);
    auto back = MacroStoreImage::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 2);
    EXPECT_EQ(back->slots[1].Name(), u"Q");
    EXPECT_EQ(back->Encode(), bytes);
}

TEST(MacroStoreImageTest, RejectsWrongSizeCountOrChecksum) {
    std::vector<uint8_t> good = MacroStoreImage{}.Encode();
    EXPECT_TRUE(MacroStoreImage::Decode(good));

    std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
    EXPECT_FALSE(MacroStoreImage::Decode(shortFile));
    std::vector<uint8_t> longFile = good;
    longFile.push_back(0);
    EXPECT_FALSE(MacroStoreImage::Decode(longFile));

    std::vector<uint8_t> badSum = good;
    badSum[30003] ^= 1;
    EXPECT_FALSE(MacroStoreImage::Decode(badSum));

    // Count 101 with a correct checksum.
    std::vector<uint8_t> tooMany = good;
    // The checksum is computed anew after the count changes, so the count alone can cause the
    // refusal. The same steps with 100 are accepted, which fixes the limit at exactly 100.
    PutU16LE(tooMany.data(), 101);
    PutU16LE(tooMany.data() + 30002,
             Checksum16(std::span<const uint8_t>(tooMany).first(30002), 0xDBDB));
    EXPECT_FALSE(MacroStoreImage::Decode(tooMany));
    PutU16LE(tooMany.data(), 100);
    PutU16LE(tooMany.data() + 30002,
             Checksum16(std::span<const uint8_t>(tooMany).first(30002), 0xDBDB));
    EXPECT_TRUE(MacroStoreImage::Decode(tooMany));
}

TEST(MacroFileTest, ExchangeFileIsRecordPlusChecksum) {
    MacroRecord r = MacroRecord::New();
    r.SetName(u"Jump");
    auto bytes = EncodeMacroFile(r);
    ASSERT_EQ(bytes.size(), 302u);
    auto body = r.Encode();
    EXPECT_TRUE(std::equal(body.begin(), body.end(), bytes.begin()));
    EXPECT_EQ(GetU16LE(bytes.data() + 300), Checksum16(body, 0x9999));
    auto back = DecodeMacroFile(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, r);

    auto damaged = bytes;
    // One flipped bit in the body changes the sum while the stored checksum stays as it was.
    damaged[10] ^= 0x40;
    EXPECT_FALSE(DecodeMacroFile(damaged));
    // The length must be exactly 302: one byte less and one byte more are both refused.
    EXPECT_FALSE(DecodeMacroFile(std::span<const uint8_t>(bytes).first(301)));
    std::vector<uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    EXPECT_FALSE(DecodeMacroFile(longer));
}

}  // namespace
}  // namespace core
