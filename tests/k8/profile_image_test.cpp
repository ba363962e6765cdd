/*
 * Checks that the K8 records turn into bytes and back without loss, and that their checksums
 * decide what is accepted. Encode is held against a separately built layout and a sum worked out
 * by hand, so a mistake shared by Encode and Decode still shows. The file and rebuild tests start
 * from default images and change single fields.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/k8_profile.h"
#include "expected_profile.h"

namespace {

using core::KeyBlock;
using core::ProfileImage;
using core::SettingsBlock;

TEST(K8Records, DefaultProfilesMatchAnIndependentLayout) {
    for (int n = 0; n < 5; ++n) {
        auto bytes = ProfileImage::Default(n).Encode();
        auto expected = k8test::ExpectedDefaultProfile(n);
        ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected) << "profile " << n;
    }
}

TEST(K8Records, DefaultSettingsChecksum) {
    auto bytes = SettingsBlock::Defaults().Encode();
    // The sum starts at 0x3EFF, covers bytes 0 to 45 and is stored low byte first in bytes 46 and
    // 47, which it leaves out.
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
    // The generator's sequence is fixed by the C++ standard, so a failing seed gives the same
    // bytes on every platform.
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
    // Records 0..7 are the keys on layer 0 and 8..15 the same keys on layer 1, so record 9 belongs
    // to key 1.
    p.records[9].assignment = p.records[0].assignment;  // button 1, layer 1 = left click
    // Set to nonzero to prove that the rebuild clears it, while reserved508 must survive.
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
    // Twenty units, a to t, fit; index 20 holds the terminating zero.
    EXPECT_EQ(core::TextOf(name), u"abcdefghijklmnopqrst");
    EXPECT_EQ(name[20], 0);
}

}  // namespace
