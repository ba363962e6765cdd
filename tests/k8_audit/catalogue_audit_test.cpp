/*
 * Checks the action table's first entries and the layout of an encoded profile against offsets
 * written out as plain numbers. The layout test gives each key its own values, so a swapped or
 * shifted field shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include "core/action_catalogue.h"
#include "core/k8_profile.h"

namespace {

TEST(CatalogueAudit, TemplateEntriesAreFilledWithTenMillisecondDelays) {
    for (int i = 0; i < 4; ++i) {
        const auto bytes = core::ActionTable()[i].Encode();
        // 125 words fill bytes 4..253, the whole event area of an assignment.
        for (int w = 0; w < 125; ++w)
            ASSERT_EQ(bytes[4 + 2 * w] | (bytes[5 + 2 * w] << 8), 0xC00A) << i << " word " << w;
    }
}

// Key k's record and its launch path and text sit where the image layout puts them, and
// the record of key k feeds layer k / 8 of key block k % 8.
TEST(CatalogueAudit, PerKeyOffsetsInTheImage) {
    auto p = core::ProfileImage::Default(0);
    for (int k = 0; k < 16; ++k) {
        p.records[k].assignment.events[0] = static_cast<uint16_t>(0x1100 + k);
        p.records[k].name[0] = static_cast<char16_t>('a' + k);
        p.launchPaths[k][0] = static_cast<char16_t>('A' + k);
        // Unit 520 is the last of a 1042-byte text, so this also catches a slot that is cut short.
        p.sendTexts[k][520] = static_cast<char16_t>(0x100 + k);
    }
    // Run before encoding, so that the key blocks and checksums follow the edited records.
    p.PrepareForDevice();
    const auto img = p.Encode();
    auto u16 = [&img](std::size_t at) { return img[at] | (img[at + 1] << 8); };
    for (int k = 0; k < 16; ++k) {
        // Key 9 has its record at 1984 and its layer in the key area at 39228 + 512 + 254 = 39994.
        const std::size_t rec = 1084 + 600 * (k % 8) + 300 * (k / 8);
        EXPECT_EQ(u16(rec), 'a' + k) << k;
        EXPECT_EQ(u16(rec + 46 + 4), 0x1100 + k) << k;
        EXPECT_EQ(u16(5884 + 1042 * k), 'A' + k) << k;
        EXPECT_EQ(u16(22556 + 1042 * k + 1040), 0x100 + k) << k;
        EXPECT_EQ(u16(39228 + 512 * (k % 8) + 254 * (k / 8) + 4), 0x1100 + k) << k;
    }
    uint32_t sum = 0x3EFF;
    for (std::size_t i = 0; i < 43454; ++i)
        sum += img[i];
    EXPECT_EQ(u16(43454), sum & 0xFFFF);
    for (int k = 0; k < 8; ++k) {
        uint32_t b = 0x3EFF;
        for (int i = 0; i < 510; ++i)
            b += img[39228 + 512 * k + i];
        EXPECT_EQ(u16(39228 + 512 * k + 510), b & 0xFFFF) << "key block " << k;
    }
}

}  // namespace
