#include <gtest/gtest.h>

#include <vector>

#include "core/action_catalogue.h"
#include "core/k8_profile.h"

namespace {

struct Row {
    uint8_t type, actionId, repeatCount;
    std::vector<uint16_t> events;
};

// The 67 catalogue rows: type, actionId, repeatCount, events.
const Row kRows[67] = {
    {8, 7, 1, {}},                                         // 0 MacroManagement, MacroSelect
    {4, 17, 0, {}},                                        // 1 KeyboardRepeat
    {2, 18, 0, {}},                                        // 2 MouseBtnRepeat
    {3, 19, 0, {}},                                        // 3 HotKey
    {0, 13, 0, {0x2001}},                                  // 4 MouseBtnLeft
    {0, 14, 0, {0x2002}},                                  // 5 MouseBtnRight
    {0, 15, 0, {0x2004}},                                  // 6 MouseBtnMid
    {0, 20, 0, {0x2008}},                                  // 7 MouseBtn4B
    {0, 21, 0, {0x2010}},                                  // 8 MouseBtn5F
    {0, 16, 2, {0x2001, 0xC014, 0x6001, 0xC014}},          // 9 MouseBtnLDBClick
    {0, 57, 0, {0x2080}},                                  // 10 TiltLeft
    {0, 58, 0, {0x2040}},                                  // 11 TiltRight
    {0, 61, 0, {0x2001, 0xC014, 0x6001, 0xC014}},          // 12 FireButton
    {0, 59, 1, {0x2100}},                                  // 13 ScrollUp
    {0, 60, 1, {0x2F00}},                                  // 14 ScrollDown
    {5, 22, 0, {0x1183}},                                  // 15 MediaCenter
    {5, 23, 0, {0x10B6}},                                  // 16 PreviousTrack
    {5, 24, 0, {0x10B5}},                                  // 17 NextTrack
    {5, 25, 0, {0x10CD}},                                  // 18 PlayPause
    {5, 26, 0, {0x10B7}},                                  // 19 Stop
    {5, 27, 0, {0x10E2}},                                  // 20 Mute
    {5, 28, 0, {0x10E9}},                                  // 21 VolInc
    {5, 29, 0, {0x10EA}},                                  // 22 VolDec
    {6, 36, 0, {0x0100, 0x0006}},                          // 23 Copy
    {6, 37, 0, {0x0100, 0x001B}},                          // 24 Cut
    {6, 38, 0, {0x0100, 0x0011}},                          // 25 New
    {6, 39, 0, {0x0100, 0x0012}},                          // 26 Open
    {6, 40, 0, {0x0100, 0x0019}},                          // 27 Paste
    {6, 41, 0, {0x0100, 0x0013}},                          // 28 Print
    {6, 42, 0, {0x0100, 0x001C}},                          // 29 Repeat
    {6, 43, 0, {0x0100, 0x0016}},                          // 30 Save
    {6, 44, 0, {0x0100, 0x0004}},                          // 31 SelectAll
    {6, 45, 0, {0x0100, 0x001D}},                          // 32 Cancel
    {7, 49, 0, {0x0100, 0x0009}},                          // 33 Search
    {7, 46, 0, {0x1194}},                                  // 34 MyComputer
    {7, 47, 0, {0x1223}},                                  // 35 ACHome
    {7, 48, 1, {0x0400, 0x003D, 0xC00A, 0x403D, 0x4400}},  // 36 CloseWindow
    {7, 50, 1, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B}},  // 37 Max
    {7, 51, 1, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x0011, 0xC00A, 0x4011}},  // 38 Min
    {7, 52, 0, {0x0800, 0x0007}},  // 39 Desktop
    {7, 53, 0, {0x0800, 0x0015}},  // 40 Execute
    {7, 63, 0, {0x1192}},          // 41 Calculator
    {7, 64, 0, {0x118A}},          // 42 Email
    {7, 65, 0, {0x122A}},          // 43 Favorites
    {7, 66, 0, {0x1225}},          // 44 WebForward
    {7, 67, 0, {0x1224}},          // 45 WebBackward
    {7, 68, 0, {0x1226}},          // 46 WebStop
    {7, 69, 0, {0x1227}},          // 47 WebRefresh
    {7, 70, 0, {0x1221}},          // 48 WebSearch
    {9, 30, 1, {0x3004}},          // 49 DpiCycle
    {9, 31, 1, {0x3005}},          // 50 DpiInc
    {9, 32, 1, {0x3006}},          // 51 DpiDec
    {9, 33, 1, {0x3001}},          // 52 ReportRateCycle
    {9, 34, 1, {0x3002}},          // 53 ReportRateInc
    {9, 35, 1, {0x3003}},          // 54 ReportRateDec
    {9, 56, 1, {0x3007}},          // 55 Shift
    {7, 77, 1, {}},                // 56 KeyDisabled
    {7, 62, 0, {0x0800}},          // 57 WindowsKey
    {7, 106, 0, {0x0400}},         // 58 (no item)
    {7, 105, 0, {0x0100}},         // 59 (no item)
    {7, 107, 0, {0x0200}},         // 60 (no item)
    {9, 71, 1, {0x30F0}},          // 61 OpenDriver
    {9, 73, 1, {0x30F1}},          // 62 ProfileCycle
    {9, 74, 1, {0x30F2}},          // 63 ProfileUp
    {9, 75, 1, {0x30F3}},          // 64 ProfileDown
    {9, 76, 1, {0x3080}},          // 65 AssignLaunch
    {9, 101, 1, {0x30C0}},         // 66 AssignString
};

TEST(CatalogueAudit, EveryEntryMatchesTheTable) {
    const auto& table = core::ActionTable();
    for (int i = 0; i < 67; ++i) {
        const Row& r = kRows[i];
        const auto bytes = table[i].Encode();
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(bytes[0], r.type);
        EXPECT_EQ(bytes[1], r.actionId);
        EXPECT_EQ(bytes[2], r.repeatCount);
        EXPECT_EQ(bytes[3], r.events.size());
        for (std::size_t e = 0; e < r.events.size(); ++e)
            EXPECT_EQ(bytes[4 + 2 * e] | (bytes[5 + 2 * e] << 8), r.events[e]) << "event " << e;
        // Entries 0-3 carry filler words; all others are zero beyond eventCount.
        if (i >= 4) {
            for (std::size_t at = 4 + 2 * r.events.size(); at < bytes.size(); ++at)
                ASSERT_EQ(bytes[at], 0) << "byte " << at;
        }
    }
}

TEST(CatalogueAudit, TemplateEntriesAreFilledWithTenMillisecondDelays) {
    for (int i = 0; i < 4; ++i) {
        const auto bytes = core::ActionTable()[i].Encode();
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
        p.sendTexts[k][520] = static_cast<char16_t>(0x100 + k);
    }
    p.PrepareForDevice();
    const auto img = p.Encode();
    auto u16 = [&img](std::size_t at) { return img[at] | (img[at + 1] << 8); };
    for (int k = 0; k < 16; ++k) {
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
