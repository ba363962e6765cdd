/*
 * Checks the pixel routines on bitmaps a few pixels wide, where each result can be worked out by
 * hand. A test paints a Bitmap24, runs one operation on it and reads single pixels back. Values
 * are chosen just at and just past a limit, so a changed comparison, rounding or rectangle edge
 * shows up as a wrong pixel. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "skin/bitmap24.h"

namespace {

TEST(PixelOps, OverlayBlendsOnlyDarkPixelsWithoutMask) {
    Bitmap24 b(3, 1);
    b.SetPixel(0, 0, MakeRgb(0x32, 0x32, 0x32));  // at the limit: coloured
    b.SetPixel(1, 0, MakeRgb(0x33, 0x00, 0x00));  // one channel above: kept
    b.SetPixel(2, 0, MakeRgb(0, 0, 0));
    // The first pixel, 50 per channel, becomes (209, 110, 10): for red, 200 * 255 + 55 * 50 =
    // 53750, and 53750 >> 8 = 209.
    ApplyColorOverlay(b, b.Bounds(), nullptr, 0, MakeRgb(255, 128, 0), 200);
    // (200 x colour + 55 x pixel) >> 8 per channel
    EXPECT_EQ(b.Pixel(0, 0), MakeRgb((200 * 255 + 55 * 0x32) >> 8, (200 * 128 + 55 * 0x32) >> 8,
                                     (55 * 0x32) >> 8));
    EXPECT_EQ(b.Pixel(1, 0), MakeRgb(0x33, 0, 0));
    // Black adds nothing to the sum, so red is 51000 >> 8 = 199 and green 25600 >> 8 = 100.
    EXPECT_EQ(b.Pixel(2, 0), MakeRgb((200 * 255) >> 8, (200 * 128) >> 8, 0));
}

TEST(PixelOps, OverlayWithMaskMatchesKeyExactly) {
    Bitmap24 b(2, 1);
    b.Fill(b.Bounds(), MakeRgb(250, 250, 250));
    Bitmap24 mask(2, 1);
    mask.SetPixel(0, 0, MakeRgb(0, 255, 0));
    mask.SetPixel(1, 0, MakeRgb(0, 254, 0));
    ApplyColorOverlay(b, b.Bounds(), &mask, MakeRgb(0, 255, 0), MakeRgb(0, 0, 255), 255);
    // Dividing by 256 instead of 255 loses one step: 65025 >> 8 = 254, so even full strength does
    // not reach 255.
    EXPECT_EQ(b.Pixel(0, 0), MakeRgb(0, 0, (255 * 255) >> 8));
    EXPECT_EQ(b.Pixel(1, 0), MakeRgb(250, 250, 250));
}

TEST(PixelOps, SlantedCopyShiftsTopRowByFullSlant) {
    Bitmap24 src(40, 10);
    src.Fill(src.Bounds(), 0xFFFFFF);
    Bitmap24 dst(40, 10);
    const SkinRect r{10, 0, 20, 10};
    CopySlanted(dst, src, r, 5, 5);
    // Row y: columns from 10 + round(5 * (10 - y) / 10) to 20 + the same.
    for (int y = 0; y < 10; ++y) {
        // Row 0 moves by 5, row 5 by 3 (2.5 rounded up) and row 9 still by 1, because the
        // unshifted position belongs to the bottom edge below the last row.
        const int shift = static_cast<int>(5.0 * (10 - y) / 10 + 0.5);
        for (int x = 0; x < 40; ++x) {
            const bool in = x >= 10 + shift && x < 20 + shift;
            EXPECT_EQ(dst.Pixel(x, y), in ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    }
}

TEST(PixelOps, SlantedCopyOppositeRightEdge) {
    Bitmap24 src(40, 4);
    src.Fill(src.Bounds(), 0xFFFFFF);
    Bitmap24 dst(40, 4);
    CopySlanted(dst, src, {10, 0, 30, 4}, 4, -4);
    int l = 0, r = 0;
    SlantedColumns({10, 0, 30, 4}, 4, -4, 0, &l, &r);
    // Half-up rounding truncates toward zero: -4 + 0.5 gives -3.
    EXPECT_EQ(l, 14);
    EXPECT_EQ(r, 27);
    EXPECT_EQ(dst.Pixel(13, 0), 0u);
    EXPECT_EQ(dst.Pixel(14, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.Pixel(26, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.Pixel(27, 0), 0u);
    // Last row: one row above the bottom edge, so a quarter of the slant.
    EXPECT_EQ(dst.Pixel(10, 3), 0u);
    EXPECT_EQ(dst.Pixel(11, 3), 0xFFFFFFu);
}

TEST(PixelOps, SpectrumSweep) {
    Bitmap24 b(6, 2);
    FillSpectrum(b, b.Bounds());
    // 768 / 6 = 128 per column: 0, 128, 256->1 (segment 1), 129, 257->2 (segment 2), 130
    EXPECT_EQ(b.Pixel(0, 0), MakeRgb(255, 0, 0));
    EXPECT_EQ(b.Pixel(1, 0), MakeRgb(127, 0, 128));
    // A segment is 255 steps long, so position 256 is step 1 of the blue-to-green segment, and 512
    // in column 4 is step 2 of green-to-red.
    EXPECT_EQ(b.Pixel(2, 0), MakeRgb(0, 1, 254));
    EXPECT_EQ(b.Pixel(3, 0), MakeRgb(0, 129, 126));
    EXPECT_EQ(b.Pixel(4, 0), MakeRgb(2, 253, 0));
    EXPECT_EQ(b.Pixel(5, 0), MakeRgb(130, 125, 0));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(b.Pixel(x, 1), b.Pixel(x, 0));
}

TEST(PixelOps, TintWhiteOnlyNearWhite) {
    Bitmap24 b(2, 1);
    b.SetPixel(0, 0, MakeRgb(230, 240, 255));
    // Red is one below the limit of 230 while the other channels are full, so a single low channel
    // must be enough to keep the pixel.
    b.SetPixel(1, 0, MakeRgb(229, 255, 255));
    TintWhite(b, b.Bounds(), 0x123456);
    EXPECT_EQ(b.Pixel(0, 0), 0x123456u);
    EXPECT_EQ(b.Pixel(1, 0), MakeRgb(229, 255, 255));
}

TEST(PixelOps, KeyedDrawSkipsKeyAndClips) {
    Bitmap24 thumb(3, 1);
    thumb.SetPixel(0, 0, 0xFF00FF);
    thumb.SetPixel(1, 0, 0x00FF00);
    thumb.SetPixel(2, 0, 0x0000FF);
    Bitmap24 dst(4, 1);
    // Drawn at x = 2, the three thumb pixels fall on columns 2, 3 and 4; the last lies outside the
    // 4-pixel target.
    DrawKeyed(dst, thumb, 2, 0, dst.Bounds(), 0xFF00FF);
    EXPECT_EQ(dst.Pixel(2, 0), 0u);  // key pixel left out
    EXPECT_EQ(dst.Pixel(3, 0), 0x00FF00u);
    DrawKeyed(dst, thumb, -10, -10, dst.Bounds(), std::nullopt);  // far outside: nothing
}

TEST(PixelOps, CopiesClipToBothBitmaps) {
    Bitmap24 src(4, 4);
    src.Fill(src.Bounds(), 0xABCDEF);
    Bitmap24 dst(4, 4);
    // Source (-2, -2) lands on (-1, -1), so source (0, 0) on (1, 1).
    dst.CopyFrom(src, {-2, -2, 10, 10}, -1, -1);
    EXPECT_EQ(dst.Pixel(1, 1), 0xABCDEFu);
    EXPECT_EQ(dst.Pixel(0, 0), 0u);
    EXPECT_EQ(dst.Pixel(3, 3), 0xABCDEFu);
    dst.CopySame(src, {100, 100, 200, 200});
    // Right and bottom are exclusive, so only pixel (0, 0) of this rectangle lies inside the
    // bitmap.
    dst.Fill({-5, -5, 1, 1}, 0x111111);
    EXPECT_EQ(dst.Pixel(0, 0), 0x111111u);
}

}  // namespace
