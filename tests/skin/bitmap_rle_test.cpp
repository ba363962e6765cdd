/*
 * Checks the run-length decoder at two levels: DecodeRle on bare streams, compared as palette
 * indices, and DecodeBmp on whole files that wrap such a stream in headers and a palette. Pixels
 * the stream does not reach stay index 0, and a broken stream keeps what was decoded before the
 * break.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "skin/bitmap_loader.h"
#include "skin/bitmap_rle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pictures are 4 x 2; `want` lists the indices top row first. The stream starts with the
// bottom row.
struct RleCase {
    const char* what;
    int bits;
    Bytes stream;
    Bytes want;
};

class Rle : public ::testing::TestWithParam<RleCase> {};

TEST_P(Rle, DecodesToIndices) {
    const RleCase& c = GetParam();
    EXPECT_EQ(DecodeRle(c.stream, 4, 2, c.bits), c.want);
}

// Bytes come in pairs: count and index, or 0 followed by 0 for end of line, 1 for end of bitmap, 2
// for a move, and 3 or more for that many literal pixels padded to an even byte count. In the
// delta case 0, 2, 2, 1 moves two right and one row up from the bottom left, so the 8 lands at
// index 2 of the top row.
INSTANTIATE_TEST_SUITE_P(
    Streams, Rle,
    ::testing::Values(
        RleCase{"runs", 8, {4, 7, 0, 0, 2, 1, 2, 2, 0, 1}, {1, 1, 2, 2, 7, 7, 7, 7}},
        RleCase{"absolute run padded",
                8,
                {0, 3, 5, 6, 7, 0, 1, 9, 0, 0, 4, 3, 0, 1},
                {3, 3, 3, 3, 5, 6, 7, 9}},
        RleCase{"nibbles alternate",
                4,
                {4, 0x12, 0, 0, 0, 3, 0x34, 0x50, 1, 0x60, 0, 1},
                {3, 4, 5, 6, 1, 2, 1, 2}},
        RleCase{
            "run past the row end is cut", 8, {9, 4, 0, 0, 1, 5, 0, 1}, {5, 0, 0, 0, 4, 4, 4, 4}},
        RleCase{"absolute run past the row end, then a run",
                8,
                {0, 5, 1, 2, 3, 4, 5, 0, 2, 9, 0, 0, 4, 6, 0, 1},
                {6, 6, 6, 6, 1, 2, 3, 4}},
        RleCase{"delta skips pixels", 8, {0, 2, 2, 1, 1, 8, 0, 1}, {0, 0, 8, 0, 0, 0, 0, 0}},
        RleCase{
            "delta past the image stops", 8, {1, 3, 0, 2, 0, 9, 1, 4}, {0, 0, 0, 0, 3, 0, 0, 0}},
        RleCase{"early end of bitmap", 8, {2, 6, 0, 1, 4, 4}, {0, 0, 0, 0, 6, 6, 0, 0}},
        RleCase{"truncated absolute run", 8, {0, 5, 1, 2}, {0, 0, 0, 0, 0, 0, 0, 0}},
        RleCase{"truncated pair", 8, {2, 3, 4}, {0, 0, 0, 0, 3, 3, 0, 0}},
        RleCase{"end of line past the last row",
                8,
                {0, 0, 0, 0, 0, 0, 4, 1},
                {0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& param) {
        // Test names may hold only letters, digits and underscores, so other characters are
        // replaced; the cast keeps negative values away from isalnum.
        std::string name = param.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

void Put(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A whole BI_RLE8 file: two palette entries, 3 x 2 pixels.
Bytes RleFile(int32_t height, const Bytes& stream) {
    Bytes b = {'B', 'M'};
    Put(b, 54 + 8 + static_cast<uint32_t>(stream.size()), 4);
    Put(b, 0, 4);
    // The pixels start at 62: 14 bytes of file header, 40 of info header and two palette entries
    // of four bytes.
    Put(b, 54 + 8, 4);
    Put(b, 40, 4);
    Put(b, 3, 4);
    // A negative height, which marks a top-down picture, goes in as its two's complement bits.
    Put(b, static_cast<uint32_t>(height), 4);
    Put(b, 1, 2);
    Put(b, 8, 2);
    Put(b, 1, 4);  // BI_RLE8
    Put(b, static_cast<uint32_t>(stream.size()), 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 2, 4);
    Put(b, 0, 4);
    Put(b, 0x00112233, 4);  // blue 0x33, green 0x22, red 0x11
    Put(b, 0x00AABBCC, 4);
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

TEST(RleBitmap, PaletteColoursBottomUp) {
    // The bottom row is three pixels of entry 1; the top row is one of entry 0, then two of entry
    // 1.
    const auto decoded = DecodeBmp(RleFile(2, {3, 1, 0, 0, 1, 0, 2, 1, 0, 1}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitCount, 8);
    const Bitmap24& b = decoded->bitmap;
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Pixel(0, 0), MakeRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(b.Pixel(1, 0), MakeRgb(0xAA, 0xBB, 0xCC));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(b.Pixel(x, 1), MakeRgb(0xAA, 0xBB, 0xCC));
}

TEST(RleBitmap, TopDownAndWrongDepthAreRefused) {
    EXPECT_FALSE(DecodeBmp(RleFile(-2, {3, 1, 0, 1})));
    Bytes fourBitsNamedEight = RleFile(2, {3, 1, 0, 1});
    // Byte 28 is the depth; the compression field still says BI_RLE8, so the two disagree.
    fourBitsNamedEight[28] = 4;
    EXPECT_FALSE(DecodeBmp(fourBitsNamedEight));
}

}  // namespace
