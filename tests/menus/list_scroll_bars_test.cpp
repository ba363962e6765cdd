// Skinned list-box scroll bars: the parts from the scroll information, painting from the
// cells of a test bitmap, the arrows' auto-repeat and the thumb drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "controls/list_scroll_bars.h"
#include "platform/ui/event_pump.h"
#include "tests/support/test_app.h"
#include "tests/support/wait_for.h"

namespace {

// Every cell of the grid in its own colour: red by column, green by row.
TColorRef CellColour(int column, int row) {
    // Columns reach 7 and rows reach 2 in the sheets below, so the channels peak at 7 x 30 + 10 =
    // 220 and 2 x 80 + 10 = 170 and still fit a byte.
    return MakeRgb(column * 30 + 10, row * 80 + 10, 50);
}

// The height is part of the file name, so a 54-pixel sheet and a 40-pixel sheet can lie in the
// same directory without one replacing the other. The file lives only as long as the caller's
// directory object.
QString WriteCells(const QTemporaryDir& dir, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const TColorRef c = CellColour(x / kScrollCell, y / kScrollCell);
            image.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
        }
    }
    QString path = dir.filePath(QStringLiteral("ScrollBar%1.bmp").arg(height));
    image.save(path, "BMP");
    return path;
}

TEST(ScrollBarLayoutTest, PartsFollowTheScrollInformation) {
    // 100 lines, 10 shown, on a bar 200 pixels long.
    ScrollInfo info{0, 99, 10, 0, 0};
    // The range 0 to 99 includes both ends, hence 100 lines. Two arrows of 18 leave a track of 200
    // - 36 = 164 pixels, from 18 to 182.
    ScrollBarLayout l = LayoutScrollBar(true, 18, 200, info);
    EXPECT_EQ(l.parts[kPartFirstArrow].Height(), 18);
    EXPECT_EQ(l.parts[kPartSecondArrow].top, 182);
    EXPECT_EQ(l.parts[kPartThumb].top, 18);
    EXPECT_EQ(l.parts[kPartThumb].Height(), 16);  // 164 x 10 / 100
    EXPECT_TRUE(l.parts[kPartPageBefore].IsEmpty());
    // Last position = 99 - 10 + 1 = 90. Only trackPos changes here, so the thumb has to be placed
    // by that field for its bottom to reach the second arrow.
    info.trackPos = 90;  // the last position
    l = LayoutScrollBar(true, 18, 200, info);
    EXPECT_EQ(l.parts[kPartThumb].bottom, 182);
    EXPECT_TRUE(l.parts[kPartPageAfter].IsEmpty());
    // Everything shown: the thumb fills the track.
    l = LayoutScrollBar(true, 18, 200, ScrollInfo{0, 5, 10, 0, 0});
    // A page of 10 over 6 lines would give 164 x 10 / 6 = 273 pixels; the thumb is held to the
    // track's 164.
    EXPECT_EQ(l.parts[kPartThumb].Height(), 164);

    // Position 45 is half of 90, so the 16-pixel thumb has moved half of its 148 pixels of travel:
    // it runs from 18 + 74 = 92 to 108. That leaves 30 before it and 170 after it. The hits also
    // test the edges: 17 is the last pixel of the first arrow, and 200 is already one past the
    // bar.
    l = LayoutScrollBar(true, 18, 200, ScrollInfo{0, 99, 10, 45, 45});
    const struct {
        int y;
        int part;
    } hits[] = {{0, kPartFirstArrow},  {17, kPartFirstArrow},
                {30, kPartPageBefore}, {l.parts[kPartThumb].top + 2, kPartThumb},
                {170, kPartPageAfter}, {199, kPartSecondArrow},
                {200, kPartNone}};
    for (const auto& h : hits)
        EXPECT_EQ(ScrollBarHitTest(l, 5, h.y), h.part) << h.y;
}

TEST(ScrollBarLayoutTest, DragFarOutsideSnapsBack) {
    const ScrollInfo info{0, 99, 10, 20, 20};
    const ScrollBarLayout l = LayoutScrollBar(true, 18, 200, info);
    // The thumb can travel 164 - 16 = 148 pixels for 90 positions. The move is added to the
    // position at the start of the drag, 20, so the result is 65.
    EXPECT_EQ(ThumbDragPosition(l, info, 20, 50, 50 + 74, true), 20 + 45);  // 74 x 90 / 148
    // Moves past either end are clamped to the last position, 90, and to 0.
    EXPECT_EQ(ThumbDragPosition(l, info, 20, 50, 5000, true), 90);
    EXPECT_EQ(ThumbDragPosition(l, info, 20, 50, -5000, true), 0);
    // The bar is 18 wide, so these cursors are 119 and 121 pixels beyond its right edge, on either
    // side of the 120-pixel limit.
    EXPECT_TRUE(ThumbDragInRange(l, 18 + 119, 100));
    EXPECT_FALSE(ThumbDragInRange(l, 18 + 121, 100));
    // The same cursor gives 65 while in range; with the last argument false the starting position,
    // 20, comes back whatever the cursor says.
    EXPECT_EQ(ThumbDragPosition(l, info, 20, 50, 124, false), 20);
}

TEST(ScrollBarPaint, EachPartFromItsCellAndTheHotPartInItsState) {
    QTemporaryDir dir;
    const auto cells = LoadScrollBarBitmap(WriteCells(dir, 144, 54).toStdString());
    ASSERT_TRUE(cells);
    const ScrollBarLayout v = LayoutScrollBar(true, 18, 200, ScrollInfo{0, 99, 10, 45, 45});
    Bitmap24 out(18, 200);
    // The state picks the row of the sheet for the hot part alone: the second arrow comes from row
    // 2, while the other parts stay in row 0.
    PaintScrollBar(out, *cells, v, kPartSecondArrow, 2);
    EXPECT_EQ(out.Pixel(9, 5), CellColour(0, 0));
    EXPECT_EQ(out.Pixel(9, 195), CellColour(1, 2));
    EXPECT_EQ(out.Pixel(9, v.parts[kPartThumb].top + 8), CellColour(2, 0));
    EXPECT_EQ(out.Pixel(9, 25), CellColour(3, 0));

    // A horizontal bar takes its cells from columns 4 to 7, the vertical one from 0 to 3. The
    // track is 264 pixels and half of the lines show, so the thumb is 132 long and left + 40 is
    // well inside it.
    const ScrollBarLayout h = LayoutScrollBar(false, 300, 18, ScrollInfo{0, 9, 5, 0, 0});
    Bitmap24 wide(300, 18);
    PaintScrollBar(wide, *cells, h, kPartThumb, 1);
    EXPECT_EQ(wide.Pixel(5, 9), CellColour(4, 0));
    EXPECT_EQ(wide.Pixel(295, 9), CellColour(5, 0));
    EXPECT_EQ(wide.Pixel(h.parts[kPartThumb].left + 40, 9), CellColour(6, 1));
    EXPECT_EQ(wide.Pixel(h.parts[kPartPageAfter].left + 5, 9), CellColour(7, 0));
}

class SkinnedList : public ::testing::Test {
protected:
    void SetUp() override {
        // A QWidget needs a running QApplication, so this comes before the list is made.
        TestApp();
        // The bitmap is kept outside the fixture and outlives a test, so it is cleared here and
        // again in TearDown.
        ResetScrollBarBitmap();
        SetScrollBarBitmap(WriteCells(dir_, 144, 54).toStdString());
        list_ = std::make_unique<QListWidget>();
        list_->resize(160, 120);
        for (int i = 0; i < 60; ++i)
            list_->addItem(QStringLiteral("row %1").arg(i));
    }
    void TearDown() override { ResetScrollBarBitmap(); }
    // Null when the list still has an ordinary scroll bar, which is how a test sees that skinning
    // was refused.
    TSkinScrollBar* Bar() { return dynamic_cast<TSkinScrollBar*>(list_->verticalScrollBar()); }
    QTemporaryDir dir_;
    std::unique_ptr<QListWidget> list_;
};

TEST_F(SkinnedList, TooSmallBitmapLeavesTheSystemBars) {
    ResetScrollBarBitmap();
    // 40 pixels hold two full rows of 18 but not the third, which would need 54.
    SetScrollBarBitmap(WriteCells(dir_, 144, 40).toStdString());
    EXPECT_FALSE(SkinListBoxScrollBars(list_.get()));
    EXPECT_EQ(Bar(), nullptr);
}

TEST_F(SkinnedList, HoldingTheDownArrowScrollsUntilReleased) {
    ASSERT_TRUE(SkinListBoxScrollBars(list_.get()));
    list_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list_.get()));
    TSkinScrollBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // The wait below needs value 4, and the bar must not already stand at its end, where a stopped
    // repeat and a blocked one would look alike.
    ASSERT_GT(bar->maximum(), 5);
    const QPoint arrow(bar->width() / 2, bar->height() - 3);
    QTest::mousePress(bar, Qt::LeftButton, {}, arrow);
    // The press itself makes the first step at once; the later ones come from the repeat while the
    // button is held.
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(bar->HotState(), 2);
    EXPECT_TRUE(plat::WaitUntil([&] { return bar->value() >= 4; }, 3000));
    EXPECT_TRUE(bar->Repeating());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, arrow);
    const int released = bar->value();
    // Released, the repeat ends: its timer stops, and no step comes after.
    EXPECT_TRUE(plat::WaitUntil([&] { return !bar->Repeating(); }, 1000));
    // Pending events are handled before the second look, so a step still queued at the release
    // would show up as a changed value.
    testsupport::Drain();
    EXPECT_EQ(bar->value(), released);
}

TEST_F(SkinnedList, ThumbDragFollowsTheCursorAndSnapsBackFarAway) {
    ASSERT_TRUE(SkinListBoxScrollBars(list_.get()));
    list_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list_.get()));
    TSkinScrollBar* bar = Bar();
    const int before = bar->Layout().thumbLength();
    const int oldMax = bar->maximum();
    for (int i = 0; i < 60; ++i)
        list_->addItem(QStringLiteral("more %1").arg(i));
    // The list updates its scroll range after the insertion, not during it, so the new maximum has
    // to be waited for before the layout is read.
    ASSERT_TRUE(plat::WaitUntil([&] { return bar->maximum() > oldMax; }, 2000));
    EXPECT_LT(bar->Layout().thumbLength(), before) << "more rows, shorter thumb";

    // Taken after the rows were added, since the older layout had a longer thumb. The list has not
    // been scrolled, so the drag starts from value 0.
    const SkinRect thumb = bar->Layout().parts[kPartThumb];
    const QPoint start(bar->width() / 2, thumb.top + 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QTest::mouseMove(bar, start + QPoint(0, 30));
    EXPECT_GT(bar->value(), 0);
    // The downward part stays at 30, so only the sideways distance can bring the value back to 0.
    QTest::mouseMove(bar, start + QPoint(300, 30));
    EXPECT_EQ(bar->value(), 0) << "more than 120 pixels sideways";
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(300, 30));
    // Releasing far away keeps the restored value and does not return to the last dragged one.
    EXPECT_EQ(bar->value(), 0);
}

}  // namespace
