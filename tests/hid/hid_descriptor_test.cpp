/*
 * Feeds byte sequences to ParseHidDescriptor and checks the reports it finds. The parser adds up
 * the bits of all fields with the same report type and id; the length of a type is that of its
 * longest report, in bytes, plus one for the report id. The first tests use well-formed
 * descriptors, the later ones malformed, oversized and empty input. A malformed descriptor gives
 * an error text and no input length.
 */
#include "core/hid_descriptor.h"

#include <gtest/gtest.h>

#include "tests/support/echo_model.h"

using core::HidReportType;
using core::ParseHidDescriptor;

namespace {

// Has no report ids, so the id byte in its report length is there only as a zero.
const std::vector<uint8_t> kBootMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19,
    0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15,
    0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0, 0xC0};

// Has both input and output reports, and none of their fields counts as a value.
const std::vector<uint8_t> kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

TEST(HidDescriptor, BootMouseWithoutReportIds) {
    const auto r = ParseHidDescriptor(kBootMouse);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.usagePage, 0x01);
    EXPECT_EQ(r.info.usage, 0x02);
    EXPECT_FALSE(r.info.usesReportIds);
    // 3 buttons + 5 padding bits + X + Y = 3 bytes, plus the (zero) report id byte.
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Input), 4);
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Output), 0);
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Feature), 0);
    // A report without a number is listed under id 0, so an empty list means that the type has no
    // report at all.
    EXPECT_EQ(r.info.ReportIds(HidReportType::Input), std::vector<uint8_t>{0});
}

TEST(HidDescriptor, BootKeyboardLedsAreButtonsNotValues) {
    const auto r = ParseHidDescriptor(kBootKeyboard);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.usage, 0x06);
    // 8 bytes of input plus the id byte; the output below is one byte for the LEDs plus the id.
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Input), 9);
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Output), 2);
    // Button fields count towards the report length but not as values, so a type can have a length
    // and still no value report.
    EXPECT_TRUE(r.info.ValueReportIds(HidReportType::Output).empty());
    // The key array is an array field (a button capability), not a value.
    EXPECT_TRUE(r.info.ValueReportIds(HidReportType::Input).empty());
}

TEST(HidDescriptor, VendorInterfaceWithReportIds) {
    // The descriptor comes from the shared test support; the lengths include the id byte, so 64
    // stands for 63 data bytes.
    const auto r = ParseHidDescriptor(VendorDescriptor());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.usagePage, 0xFF03);
    EXPECT_EQ(r.info.usage, 0xFF03);
    EXPECT_TRUE(r.info.usesReportIds);
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Input), 64);
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Output), 64);
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Feature), 261);
    EXPECT_EQ(r.info.ValueReportIds(HidReportType::Input), std::vector<uint8_t>{4});
    EXPECT_EQ(r.info.ValueReportIds(HidReportType::Output), std::vector<uint8_t>{4});
    EXPECT_EQ(r.info.ReportIds(HidReportType::Feature), (std::vector<uint8_t>{19, 32, 64, 65, 66}));
    ASSERT_NE(r.info.Find(HidReportType::Feature, 64), nullptr);
    // Bits count the data alone, without the id: 8 bits is one byte, which makes a 2-byte
    // transfer.
    EXPECT_EQ(r.info.Find(HidReportType::Feature, 64)->bits, 8u);
}

TEST(HidDescriptor, PushPopRestoresGlobalsAndLongItemsAreSkipped) {
    const std::vector<uint8_t> d = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,        // vendor page, application
        0x75, 0x08, 0x95, 0x04, 0x85, 0x01,              // 4 bytes, report 1
        0xA4,                                            // push
        0x95, 0x20, 0x85, 0x02, 0x09, 0x01, 0x81, 0x02,  // report 2: 32 bytes in
        0xB4,                                            // pop: back to report 1, 4 bytes
        0xFE, 0x02, 0x10, 0xAA, 0xBB,                    // long item, ignored
        0x09, 0x01, 0x81, 0x02, 0xC0};
    const auto r = ParseHidDescriptor(d);
    ASSERT_TRUE(r.ok) << r.error;
    // The ids come in the order in which reports get their first field, not sorted. Report 1 is
    // selected first, but its only field follows the pop.
    EXPECT_EQ(r.info.ReportIds(HidReportType::Input), (std::vector<uint8_t>{2, 1}));
    // The pop brings back both the id 1 and the count 4, so the last field is 4 x 8 = 32 bits.
    EXPECT_EQ(r.info.Find(HidReportType::Input, 1)->bits, 32u);
    // The longest report decides: report 2 has 32 bytes, plus the id makes 33, while report 1
    // would need only 5.
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Input), 33);
}

TEST(HidDescriptor, FieldsOfOneReportAddUp) {
    const std::vector<uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,
                                    0x07, 0x75, 0x01, 0x95, 0x03, 0x09, 0x01, 0xB1,
                                    0x02, 0x75, 0x05, 0x95, 0x01, 0xB1, 0x03, 0x75,
                                    0x10, 0x95, 0x02, 0x09, 0x02, 0xB1, 0x02, 0xC0};
    const auto r = ParseHidDescriptor(d);
    ASSERT_TRUE(r.ok) << r.error;
    // The 3 bits and 5 bits share one byte and the two 16-bit fields take four, so the sum is 40
    // bits. Rounding each field up by itself would give one byte too many.
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Feature), 6);  // 1 + 4 + id
    const auto* f = r.info.Find(HidReportType::Feature, 7);
    ASSERT_NE(f, nullptr);
    // One report can have both kinds: the one-bit field counts as a button and the 16-bit fields
    // as values.
    EXPECT_TRUE(f->hasButton);
    EXPECT_TRUE(f->hasValue);
}

// The name is printed with a failed check, to tell which row of the table it was.
struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

TEST(HidDescriptor, RejectsMalformedInput) {
    // The push and collection limits are tested with input built in code, 17 pushes and 65 nested
    // collections.
    std::vector<uint8_t> tooManyPushes(17, 0xA4);
    std::vector<uint8_t> tooDeep;
    for (int i = 0; i < 65; ++i)
        tooDeep.insert(tooDeep.end(), {0xA1, 0x00});
    // Multi-byte items are little-endian: 2C 01 is a report size of 300 bits, and 01 40 is a
    // report count of 16385.
    const BadCase cases[] = {
        {"truncated short item", {0x05, 0x01, 0x26, 0xFF}},
        {"truncated long item", {0xFE, 0x10, 0x01, 0x00}},
        {"pop without push", {0xB4}},
        {"push overflow", tooManyPushes},
        {"end without collection", {0xC0}},
        {"unbalanced collection", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}},
        {"collections too deep", tooDeep},
        {"report id zero", {0x85, 0x00}},
        {"report size too large", {0x76, 0x2C, 0x01}},
        {"report count too large", {0x96, 0x01, 0x40}},
        {"reserved item type", {0x0C}},
        {"descriptor too large", std::vector<uint8_t>(5000, 0x00)},
    };
    for (const auto& c : cases) {
        const auto r = ParseHidDescriptor(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
        // A failed parse must not leave half-built reports that a caller could take for real ones.
        EXPECT_EQ(r.info.ReportByteLength(HidReportType::Input), 0) << c.name;
    }
}

TEST(HidDescriptor, ReportLengthIsBounded) {
    // 12288 fields of 256 bits each, many times over: refused instead of overflowing.
    std::vector<uint8_t> d = {0x76, 0x00, 0x01, 0x96, 0x00, 0x30};
    // The size and count stay in force, so each added pair puts another 12288 x 256 = 3145728 bits
    // into the same input report.
    for (int i = 0; i < 40; ++i)
        d.insert(d.end(), {0x81, 0x02});
    const auto r = ParseHidDescriptor(d);
    EXPECT_FALSE(r.ok);
}

TEST(HidDescriptor, EmptyDescriptorHasNoReports) {
    const auto r = ParseHidDescriptor({});
    // Empty input is valid, so ok alone does not say that there are any reports.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.ReportByteLength(HidReportType::Input), 0);
    EXPECT_EQ(r.info.usagePage, 0);
}

}  // namespace
