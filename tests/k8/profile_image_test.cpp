#include <gtest/gtest.h>

#include <random>

#include "core/k8_profile.h"

namespace {

using core::KeyBlock;
using core::ProfileImage;
using core::SettingsBlock;

void PutLE16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutLE32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Sum(const std::vector<uint8_t>& b, std::size_t from, std::size_t to) {
    uint32_t s = 0x3EFF;
    for (std::size_t i = from; i < to; ++i)
        s += b[i];
    return static_cast<uint16_t>(s);
}

// The factory assignments of the eight buttons written out as words: type, action id,
// repeat count, event count, events.
struct Factory {
    uint8_t type, actionId, repeat;
    std::vector<uint16_t> events;
};
const Factory kFactory[8] = {
    {0, 13, 0, {0x2001}}, {0, 14, 0, {0x2002}}, {0, 15, 0, {0x2004}}, {0, 20, 0, {0x2008}},
    {0, 21, 0, {0x2010}}, {9, 31, 1, {0x3005}}, {9, 32, 1, {0x3006}}, {7, 77, 1, {}},
};

std::vector<uint8_t> ExpectedDefaultProfile(int n) {
    std::vector<uint8_t> f(ProfileImage::kSize, 0);
    std::string name = "PROFILE" + std::to_string(n + 1);
    for (std::size_t i = 0; i < name.size(); ++i)
        PutLE16(f, 2 * i, name[i]);
    for (int k = 0; k < 8; ++k) {
        std::vector<uint8_t> a(254, 0);
        a[0] = kFactory[k].type;
        a[1] = kFactory[k].actionId;
        a[2] = kFactory[k].repeat;
        a[3] = static_cast<uint8_t>(kFactory[k].events.size());
        for (std::size_t e = 0; e < kFactory[k].events.size(); ++e)
            PutLE16(a, 4 + 2 * e, kFactory[k].events[e]);
        const std::size_t block = 39228 + 512 * k;
        std::copy(a.begin(), a.end(), f.begin() + block);
        std::copy(a.begin(), a.end(), f.begin() + block + 254);
        PutLE16(f, block + 510, Sum(f, block, block + 510));
        std::copy(a.begin(), a.end(), f.begin() + 1084 + 600 * k + 46);
        std::copy(a.begin(), a.end(), f.begin() + 1084 + 600 * k + 300 + 46);
    }
    const uint8_t settings[46] = {1, 2, 1,  128, 1, 3,   1,  1,   255, 0, 0, 1,  3,   0,   0,   255,
                                  1, 7, 0,  255, 0, 1,   15, 255, 255, 0, 1, 31, 255, 255, 255, 0,
                                  0, 0, 20, 0,   0, 255, 0,  0,   255, 0, 0, 1,  0,   0};
    std::copy(std::begin(settings), std::end(settings), f.begin() + 43324);
    PutLE16(f, 43324 + 46, Sum(f, 43324, 43324 + 46));
    PutLE32(f, 43372, 10);
    f[43376] = 0;
    PutLE32(f, 43377, 550);
    f[43381] = 3;
    const uint32_t presets[8] = {0x0000FF, 0x0040FF, 0x00FFFF, 0x00FF00,
                                 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 8; ++i)
        PutLE32(f, 43386 + 4 * i, presets[i]);
    PutLE32(f, 43418, 0);
    PutLE16(f, 43454, Sum(f, 0, 43454));
    return f;
}

TEST(K8Records, DefaultProfilesMatchAnIndependentLayout) {
    for (int n = 0; n < 5; ++n) {
        auto bytes = ProfileImage::Default(n).Encode();
        auto expected = ExpectedDefaultProfile(n);
        ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected) << "profile " << n;
    }
}

TEST(K8Records, DefaultSettingsChecksum) {
    auto bytes = SettingsBlock::Defaults().Encode();
    uint32_t sum = 0x3EFF;
    for (int i = 0; i < 46; ++i)
        sum += bytes[i];
    EXPECT_EQ(bytes[46] | (bytes[47] << 8), sum & 0xFFFF);
    EXPECT_TRUE(SettingsBlock::ChecksumOk(bytes));
    bytes[20] ^= 1;
    EXPECT_FALSE(SettingsBlock::ChecksumOk(bytes));
}

template <std::size_t N>
std::array<uint8_t, N> RandomBytes(uint32_t seed) {
    std::mt19937 rng(seed);
    std::array<uint8_t, N> b{};
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// Whatever the mouse or a file holds, including wrong checksums and junk after the
// used events, must come back byte for byte.
TEST(K8Records, ArbitraryBytesRoundTrip) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        auto s = RandomBytes<SettingsBlock::kSize>(seed);
        EXPECT_EQ(SettingsBlock::Decode(s).Encode(), s);
        auto k = RandomBytes<KeyBlock::kSize>(seed);
        EXPECT_EQ(KeyBlock::Decode(k).Encode(), k);
        auto p = RandomBytes<ProfileImage::kSize>(seed);
        EXPECT_EQ(ProfileImage::Decode(p).Encode(), p);
    }
}

TEST(K8Records, ProfileFileChecks) {
    auto good = ProfileImage::Default(2).Encode();
    std::vector<uint8_t> bytes(good.begin(), good.end());
    auto loaded = ProfileImage::FromFileBytes(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(core::TextOf(loaded->name), u"PROFILE3");

    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(ProfileImage::FromFileBytes(longer));
    auto shorter = bytes;
    shorter.pop_back();
    EXPECT_FALSE(ProfileImage::FromFileBytes(shorter));
    auto flipped = bytes;
    flipped[3] ^= 0x01;  // a unit of the name
    EXPECT_FALSE(ProfileImage::FromFileBytes(flipped));
}

TEST(K8Records, PrepareForDeviceRebuildsBlocksFromRecords) {
    ProfileImage p = ProfileImage::Default(0);
    p.records[9].assignment = p.records[0].assignment;  // button 1, layer 1 = left click
    p.settings.zero31 = 7;
    p.keyArea[1].reserved508 = 0x1234;
    p.PrepareForDevice();
    EXPECT_EQ(p.keyArea[1].layers[1], p.records[0].assignment);
    EXPECT_EQ(p.keyArea[1].reserved508, 0x1234);
    EXPECT_TRUE(p.keyArea[1].ChecksumOk());
    EXPECT_EQ(p.settings.zero31, 0);
    EXPECT_TRUE(p.settings.ChecksumOk());
    EXPECT_TRUE(p.ChecksumOk());
}

TEST(K8Records, TextsAreCutToTheirBuffer) {
    core::ProfileName name{};
    core::SetText(name, u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(core::TextOf(name), u"abcdefghijklmnopqrst");
    EXPECT_EQ(name[20], 0);
}

}  // namespace
