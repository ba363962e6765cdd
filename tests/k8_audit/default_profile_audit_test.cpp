/*
 * Compares the program's default profiles with the independently built reference image: encoded
 * directly, decoded and encoded again, and after preparation for the device. One test checks the
 * reference against hand-worked sums, so that an error in it does not pass for a program error.
 * Mismatches are listed by offset and field name.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/k8_profile.h"
#include "tests/k8_audit/audit_reference.h"

namespace {

// Stops after 12 differences, as one shifted field could otherwise flood the output. It indexes
// got by the length of want, so got must be at least as long.
std::string FirstDifferences(const std::vector<uint8_t>& want, std::span<const uint8_t> got) {
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < want.size() && shown < 12; ++i) {
        if (want[i] == got[i])
            continue;
        out += "  offset " + std::to_string(i) + " (" + audit::DescribeOffset(i) + "): want " +
               std::to_string(want[i]) + " got " + std::to_string(got[i]) + "\n";
        ++shown;
    }
    return out;
}

TEST(DefaultProfileAudit, EncodingMatchesReferenceByteForByte) {
    for (int n = 0; n < 5; ++n) {
        const auto want = audit::DefaultProfileImage(n);
        const auto got = core::ProfileImage::Default(n).Encode();
        // Has to abort the test on a mismatch, because the comparison below reads as many bytes
        // from got as want holds.
        ASSERT_EQ(want.size(), got.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()))
            << "profile " << n << " differs:\n"
            << FirstDifferences(want, got);
    }
}

TEST(DefaultProfileAudit, ReferenceChecksumsAndFixedValues) {
    // Figures worked out by hand from the default tables; they pin the reference itself.
    const auto s = audit::DefaultSettingsBlock();
    uint32_t sum = 0x3EFF;
    for (int i = 0; i < 46; ++i)
        sum += s[i];
    // Head 136, stages 257 + 259 + 263 + 526 + 797, tail 531.
    EXPECT_EQ(sum, 0x3EFFu + 2769u);
    EXPECT_EQ(s[46] | (s[47] << 8), 0x3EFF + 2769);

    // One layer adds 13 + 1 + 1 + 32 = 47, the second 1 being the event count; two layers add 94.
    const auto left = audit::DefaultKeyBlock(0);
    // Left click: type 0, id 13, repeat 0, one event 0x2001, in both layers.
    EXPECT_EQ(left[510] | (left[511] << 8), 0x3EFF + 2 * (13 + 1 + 0x01 + 0x20));
    // Button 7 has no events, so a layer adds only 7 + 77 + 1 = 85.
    const auto off = audit::DefaultKeyBlock(7);
    EXPECT_EQ(off[510] | (off[511] << 8), 0x3EFF + 2 * (7 + 77 + 1));

    // Index 2 is named PROFILE3; the digit is unit 7, hence byte 14, and the zero unit after it
    // ends the name.
    const auto img = audit::DefaultProfileImage(2);
    EXPECT_EQ(img[0], 'P');
    EXPECT_EQ(img[14], '3');
    EXPECT_EQ(img[16], 0);
}

TEST(DefaultProfileAudit, DecodeOfReferenceReencodesIdentically) {
    const auto want = audit::DefaultProfileImage(4);
    const auto parsed = core::ProfileImage::FromFileBytes(want);
    // Stops here if parsing fails, since the result is dereferenced next.
    ASSERT_TRUE(parsed.has_value());
    const auto again = parsed->Encode();
    EXPECT_TRUE(std::equal(want.begin(), want.end(), again.begin()))
        << FirstDifferences(want, again);
}

TEST(DefaultProfileAudit, PrepareForDeviceKeepsDefaultImage) {
    // The write path reseals every block from the records; on defaults nothing may move.
    for (int n = 0; n < 5; ++n) {
        auto p = core::ProfileImage::Default(n);
        p.PrepareForDevice();
        const auto want = audit::DefaultProfileImage(n);
        const auto got = p.Encode();
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()))
            << "profile " << n << ":\n"
            << FirstDifferences(want, got);
    }
}

}  // namespace
