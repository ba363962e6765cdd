/*
 * Builds bitmap files in memory, decodes them and compares the result with the colours that went
 * in. The depth tests vary the layout given to MakeBmp, while the damage and random tests take one
 * good file and spoil copies of it. The last two tests write files to a temporary folder instead
 * and go through LoadSkinBitmap, which adds rules about names, cutting and JPEG.
 */
#include <gtest/gtest.h>

#include <random>

#include "skin/bitmap_loader.h"
#include "skin_test_support.h"

namespace {

// Gives each pixel of the small test pictures its own colour, so swapped rows, columns or channels
// show up. Channels stay below 256: the largest is blue at x 4, y 2, where (4 ^ 2) * 30 + 24 =
// 204.
TColorRef Pattern(int x, int y) {
    return MakeRgb(x * 40 + 8, y * 50 + 16, (x ^ y) * 30 + 24);
}

struct DepthCase {
    int depth;
    bool topDown;
    bool fields;
};

class BmpDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepths, DecodesEveryPixel) {
    const DepthCase& p = GetParam();
    BmpLayout s;
    s.width = 5;
    s.height = 3;
    s.depth = p.depth;
    s.topDown = p.topDown;
    s.bitfields565 = p.fields;
    if (p.depth <= 8) {
        // At most 16 entries are made, even for depth 8, so i * 16 ends at 240. The modulo below
        // keeps the indices inside the palette: at depth 1, pixel (0, 1) gets 5 % 2 = 1.
        const int n = 1 << std::min(p.depth, 4);
        for (int i = 0; i < n; ++i)
            s.palette.push_back(MakeRgb(i * 16, 255 - i * 16, i * 3));
    }
    const int colours = static_cast<int>(s.palette.size());
    const auto bytes = MakeBmp(s, [&](int x, int y) -> uint32_t {
        if (p.depth <= 8)
            return static_cast<uint32_t>((x + y * 5) % colours);
        return Pattern(x, y);
    });
    const auto decoded = DecodeBmp(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitCount, p.depth);
    ASSERT_EQ(decoded->bitmap.Width(), 5);
    ASSERT_EQ(decoded->bitmap.Height(), 3);
    EXPECT_EQ(decoded->bitmap.Stride(), 16);  // 15 bytes padded to four
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            TColorRef want = 0;
            if (p.depth <= 8) {
                want = s.palette[(x + y * 5) % colours];
            } else {
                want = Pattern(x, y);
                // Sixteen-bit files drop low bits, so the expected colour must go through the same
                // loss. For 66, five bits give 64 | 2 = 66 and six bits give 64 | 1 = 65.
                if (p.depth == 16) {
                    // Five (or six) bits per channel, widened by repeating the top bits.
                    auto widen5 = [](int v) { return ((v >> 3) << 3) | (v >> 5); };
                    auto widen6 = [](int v) { return ((v >> 2) << 2) | (v >> 6); };
                    want = MakeRgb(widen5(RedOf(want)),
                                   p.fields ? widen6(GreenOf(want)) : widen5(GreenOf(want)),
                                   widen5(BlueOf(want)));
                }
            }
            EXPECT_EQ(decoded->bitmap.Pixel(x, y), want) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, BmpDepths,
                         ::testing::Values(DepthCase{1, false, false}, DepthCase{4, false, false},
                                           DepthCase{8, false, false}, DepthCase{8, true, false},
                                           DepthCase{16, false, false}, DepthCase{16, false, true},
                                           DepthCase{24, false, false}, DepthCase{24, true, false},
                                           DepthCase{32, false, false},
                                           DepthCase{32, true, false}));

std::vector<uint8_t> Small24() {
    BmpLayout s;
    s.width = 4;
    s.height = 4;
    return MakeBmp(s, Pattern);
}

// Overwrites four bytes with v, lowest byte first as BMP headers store numbers. The vector must
// already reach at + 4.
void PutU32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(BmpDecoder, RejectsDamagedHeaders) {
    const auto good = Small24();
    // The untouched file must decode, so that a later refusal can only come from the damage.
    ASSERT_TRUE(DecodeBmp(good));
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Offsets follow the BMP header: 10 pixel start, 14 header size, 18 width, 22 height, 28
    // depth, 30 compression. Height 0x80000000 is the one negative height that cannot be negated
    // in 32 bits, and three bytes for each of 1 << 30 pixels overflow a signed 32-bit row size.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"magic", [](auto& b) { b[0] = 'X'; }},
        {"truncated pixels", [](auto& b) { b.resize(b.size() - 1); }},
        {"truncated header", [](auto& b) { b.resize(30); }},
        {"offset past end", [](auto& b) { PutU32(b, 10, 0xFFFFFFF0u); }},
        {"offset inside header", [](auto& b) { PutU32(b, 10, 20); }},
        {"header size huge", [](auto& b) { PutU32(b, 14, 0x7FFFFFFFu); }},
        {"header size 13", [](auto& b) { PutU32(b, 14, 13); }},
        {"width zero", [](auto& b) { PutU32(b, 18, 0); }},
        {"width negative", [](auto& b) { PutU32(b, 18, 0xFFFFFFFFu); }},
        {"width huge", [](auto& b) { PutU32(b, 18, 1u << 30); }},
        {"height huge", [](auto& b) { PutU32(b, 22, 1u << 30); }},
        {"height most negative", [](auto& b) { PutU32(b, 22, 0x80000000u); }},
        {"depth 7", [](auto& b) { b[28] = 7; }},
        {"run-length on 24 bits", [](auto& b) { PutU32(b, 30, 1); }},
        {"embedded PNG", [](auto& b) { PutU32(b, 30, 5); }},
        {"bit fields on 24 bits", [](auto& b) { PutU32(b, 30, 3); }},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(DecodeBmp(bytes)) << c.what;
    }
}

TEST(BmpDecoder, PaletteIndexBeyondPaletteIsBlack) {
    BmpLayout s;
    s.width = 2;
    s.height = 1;
    s.depth = 8;
    s.palette = {MakeRgb(1, 2, 3)};
    // The palette holds one entry, so index 200 points past it; the pixel decodes as black and the
    // file is still accepted.
    const auto decoded = DecodeBmp(MakeBmp(s, [](int x, int) { return x == 0 ? 0u : 200u; }));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitmap.Pixel(0, 0), MakeRgb(1, 2, 3));
    EXPECT_EQ(decoded->bitmap.Pixel(1, 0), 0u);
}

TEST(BmpDecoder, RandomBytesNeverCrash) {
    std::mt19937 rng(1234);
    const auto good = Small24();
    for (int round = 0; round < 3000; ++round) {
        auto bytes = good;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        // About a quarter of the rounds are also cut short, possibly to nothing. The cut comes
        // after the overwriting, whose modulo needs a non-empty vector.
        if (rng() % 4 == 0)
            bytes.resize(rng() % bytes.size());
        (void)DecodeBmp(bytes);
    }
}

TEST(SkinBitmapFile, LoadingRules) {
    TestApp();
    QTemporaryDir dir;
    const std::filesystem::path d = dir.path().toStdString();
    WriteSolidBmp(d / "a.bmp", 30, 20, 0x112233);
    // Same content as a.bmp, so only the missing extension can explain the refusal.
    WriteSolidBmp(d / "noext", 30, 20, 0x112233);
    WriteFile(d / "zero.bmp", std::string("BM"));
    EXPECT_FALSE(LoadSkinBitmap(""));
    EXPECT_FALSE(LoadSkinBitmap(d / "noext"));
    EXPECT_FALSE(LoadSkinBitmap(d / "missing.bmp"));
    EXPECT_FALSE(LoadSkinBitmap(d / "zero.bmp"));
    EXPECT_FALSE(LoadSkinBitmap(d));  // a folder

    auto full = LoadSkinBitmap(d / "a.bmp");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Width(), 30);
    // A limit of zero leaves that side alone, and limits beyond the picture change nothing: 30 x
    // 20 becomes 10 x 20 here and stays 30 wide for 50, 50.
    auto cut = LoadSkinBitmap(d / "a.bmp", 10, 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Width(), 10);
    EXPECT_EQ(cut->Height(), 20);
    EXPECT_EQ(cut->Pixel(9, 19), 0x112233u);
    auto notCut = LoadSkinBitmap(d / "a.bmp", 50, 50);
    EXPECT_EQ(notCut->Width(), 30);
}

TEST(SkinBitmapFile, JpegThroughQt) {
    TestApp();
    QTemporaryDir dir;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 10));
    // The upper-case extension must be recognised too.
    const QString path = dir.filePath("p.JPG");
    ASSERT_TRUE(image.save(path, "JPEG", 95));
    auto loaded = LoadSkinBitmap(path.toStdString());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Width(), 8);
    // JPEG is lossy, so the colour only has to come close.
    EXPECT_NEAR(RedOf(loaded->Pixel(3, 3)), 200, 8);
    WriteFile(dir.filePath("bad.jpeg").toStdString(), std::string("not a jpeg"));
    EXPECT_FALSE(LoadSkinBitmap(dir.filePath("bad.jpeg").toStdString()));
}

}  // namespace
