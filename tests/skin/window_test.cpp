/*
 * Checks how a skin page shapes, places and moves its window and how it reacts to the mouse. The
 * first tests follow the shape alone: a decoded mask becomes runs of kept pixels, and the runs
 * become a QRegion. The PageWindow tests load a real page into a QWidget and drive it through
 * PlaceWindow, HandleMouse, MouseEvent or simulated Qt events, then look at the geometry, mask,
 * cursor, hover state and posted messages. Some of them move the real pointer and wait for timers,
 * so they depend on a running event loop.
 */
#include <gtest/gtest.h>

#include <string>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <string>

#include "platform/ui/event_pump.h"
#include "skin/bitmap_loader.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "skin_test_support.h"

namespace {

constexpr TColorRef W = 0xFFFFFF;
constexpr TColorRef K = 0x202020;

TEST(WindowShape, RunsOfKeptPixelsPerRow) {
    const TColorRef rows[2][5] = {{W, K, K, W, K}, {K, K, K, K, K}};
    for (int depth : {8, 16, 24, 32}) {
        BmpLayout s;
        s.width = 5;
        s.height = 2;
        s.depth = depth;
        s.bitfields565 = depth == 16;
        if (depth == 8)
            s.palette = {W, K};
        // At 8 bits the callback must give a palette index, otherwise the colour itself.
        const auto bytes = MakeBmp(s, [&](int x, int y) -> uint32_t {
            if (depth == 8)
                return rows[y][x] == W ? 0 : 1;
            return rows[y][x];
        });
        const auto mask = DecodeBmp(bytes);
        ASSERT_TRUE(mask);
        const auto runs = skin_detail::MaskRuns(mask->bitmap, mask->bitCount, mask->greenBits, W);
        // Runs are half-open and one row high: {1, 0, 3, 1} covers columns 1 and 2 of row 0. The
        // full second row gives one run, after those of the first.
        const std::vector<SkinRect> want = {{1, 0, 3, 1}, {4, 0, 5, 1}, {0, 1, 5, 2}};
        EXPECT_EQ(runs, want) << "depth " << depth;
    }
}

// White is stored as 0x7FFF here, not 0xFFFF, so the comparison with the key has to allow for five
// green bits.
TEST(WindowShape, SixteenBitFiveFiveFiveWhiteIsKey) {
    BmpLayout s;
    s.width = 3;
    s.height = 1;
    s.depth = 16;
    const auto mask = DecodeBmp(MakeBmp(s, [](int x, int) { return x == 1 ? K : W; }));
    ASSERT_TRUE(mask);
    const auto runs = skin_detail::MaskRuns(mask->bitmap, mask->bitCount, mask->greenBits, W);
    EXPECT_EQ(runs, (std::vector<SkinRect>{{1, 0, 2, 1}}));
}

TEST(WindowShape, RegionHoldsExactlyTheRunsPixels) {
    // Rows that repeat the row above (one band), change, stop and start again.
    const std::vector<std::string> rows = {
        "..XXXX..", "..XXXX..", "..XXXX..", ".XX..XX.", ".XX..XX.", "........",
        "XXXXXXXX", "X......X", "X......X", "XXXXXXXX", "...XX...",
    };
    std::vector<SkinRect> runs;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        // Has no step of its own: a blank advances x by one, and a run advances it to the first
        // column after the run.
        for (int x = 0; x < 8;) {
            if (rows[y][x] != 'X') {
                ++x;
                continue;
            }
            const int start = x;
            while (x < 8 && rows[y][x] == 'X')
                ++x;
            runs.push_back({start, y, x, y + 1});
        }
    }
    const QRegion region = skin_detail::RegionOfRuns(runs);
    // Goes one pixel beyond the picture on every side, so a region that is too large fails as
    // well.
    for (int y = -1; y <= static_cast<int>(rows.size()); ++y) {
        for (int x = -1; x <= 8; ++x) {
            const bool inside =
                y >= 0 && y < static_cast<int>(rows.size()) && x >= 0 && x < 8 && rows[y][x] == 'X';
            EXPECT_EQ(region.contains(QPoint(x, y)), inside) << x << "," << y;
        }
    }
    // Repeated rows share a band, so the shape sent to the window stays small.
    EXPECT_LT(region.rectCount(), static_cast<int>(runs.size()));
    EXPECT_TRUE(skin_detail::RegionOfRuns({}).isEmpty());
}

// A page of 120 x 80 with one control, A, and a mask whose white 3 x 2 corner is cut out of the
// window. Members are destroyed in reverse order, so the page goes before its owner, and the host
// goes last.
class PageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WritePage({"A, 10,10,30,20"}, "Mask=mask.bmp\n");
        BmpLayout s;
        s.width = 120;
        s.height = 80;
        WriteFile(folder.Path() / "mask.bmp",
                  MakeBmp(s, [](int x, int y) { return (y < 2 && x < 3) ? W : K; }));
        page.reset(folder.Load({}, &owner));
        ASSERT_TRUE(page);
        // Sends the window-moved message to the fake host, which records it.
        page->MoveMessageTarget = &host;
    }
    FakeHost host;
    SkinFolder folder{120, 80};
    QWidget owner;
    PagePtr page;
};

TEST_F(PageWindow, PlaceWindowPositionsAndShapes) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(PlaceWindow(page.get(), 100, 50, 400, 250, true, W), 1);
    // The window is centred in the given rectangle: 100 + (300 - 120) / 2 = 190 and 50 + (200 -
    // 80) / 2 = 110.
    EXPECT_EQ(owner.geometry(), QRect(100 + (300 - 120) / 2, 50 + (200 - 80) / 2, 120, 80));
    QRegion want = QRegion(0, 0, 120, 80) - QRegion(0, 0, 3, 2);
    EXPECT_EQ(owner.mask(), want);

    PlaceWindow(page.get(), screen.right() - 10, -30, screen.right() + 100, 40, false, W);
    // Centring would give x = right - 15 and y = -35, partly off the screen, so the window is
    // pushed back to the edges. QRect::right() is the last column inside, hence the + 1.
    EXPECT_EQ(owner.geometry(), QRect(screen.right() + 1 - 120, 0, 120, 80));

    page->MaskFile = folder.Path() / "nothing.bmp";
    PlaceWindow(page.get(), 0, 0, 0, 0, false, W);  // empty rectangle: shape only
    // A mask file that cannot be read removes the earlier shape instead of leaving it in place.
    EXPECT_TRUE(owner.mask().isEmpty());
}

TEST_F(PageWindow, DragMovesTheWindowAndSends1224) {
    SetWindowMovedMessageCodes(0x5A5A, 0x1234567);
    owner.setGeometry(100, 100, 120, 80);
    owner.show();
    QCursor::setPos(150, 150);
    HandleMouse(page.get(), 50, 50, true, true);  // free page area
    ASSERT_TRUE(page->Dragging);
    QCursor::setPos(160, 145);
    HandleMouse(page.get(), 60, 45, true, true);
    // The pointer went from (150, 150) to (160, 145), so the window moves by the same (10, -5)
    // from (100, 100).
    EXPECT_EQ(owner.geometry().topLeft(), QPoint(110, 95));
    // The message is posted, not sent directly, so the event loop has to run before it arrives.
    plat::WaitUntil([&] { return !host.messages.empty(); }, 1000);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].message, 1224u);
    EXPECT_EQ(host.messages[0].wParam, 0x5A5Au);
    EXPECT_EQ(host.messages[0].lParam, 0x1234567);
    HandleMouse(page.get(), 60, 45, true, false);  // another window became active
    EXPECT_FALSE(page->Dragging);
    QCursor::setPos(170, 145);
    // The button is still down and the pointer has moved, but the drag ended above, so the window
    // must stay where it is.
    HandleMouse(page.get(), 60, 45, true, true);
    EXPECT_EQ(owner.geometry().topLeft(), QPoint(110, 95));
}

TEST_F(PageWindow, LeavingTheWindowClearsHoverWithinATick) {
    owner.setGeometry(100, 100, 120, 80);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    QCursor::setPos(owner.mapToGlobal(QPoint(20, 15)));
    // Hover starts with a mouse event, which also starts LeaveTimer.
    MouseEvent(page.get(), 20, 15, false);
    TSkinButton* a = FindControl(page.get(), "A");
    ASSERT_TRUE(a->HitArea.Hovered);
    ASSERT_TRUE(page->LeaveTimer.isActive());
    // A check of the pointer while it is still over the page keeps the hover.
    QSignalSpy checks(&page->LeaveTimer, &QTimer::timeout);
    ASSERT_TRUE(checks.wait(5000));
    EXPECT_TRUE(a->HitArea.Hovered);
    // Only the pointer moves; no mouse event is passed to the page, so the timer has to notice
    // that it left.
    QCursor::setPos(700, 500);
    const uint32_t start = plat::TickCount();
    EXPECT_TRUE(plat::WaitUntil([&] { return !a->HitArea.Hovered; }, 1000));
    EXPECT_LT(plat::TickCount() - start, 300u);
    // Pixel (12, 12) lies in A and must show the Normal picture again, and the timer stops once
    // nothing is hovered.
    EXPECT_EQ(page->Work().Pixel(12, 12), SkinFolder::kNormal);
    EXPECT_FALSE(page->LeaveTimer.isActive());
}

TEST_F(PageWindow, HandCursorOnlyOverActiveControls) {
    HandleMouse(page.get(), 20, 15, false, true);
    EXPECT_EQ(page->Image->cursor().shape(), Qt::PointingHandCursor);
    HandleMouse(page.get(), 100, 70, false, true);
    EXPECT_EQ(page->Image->cursor().shape(), Qt::ArrowCursor);
    // The same point as in the first check, so only the disabled state can account for the arrow.
    SetControlEnabled(page.get(), "A", false);
    HandleMouse(page.get(), 20, 15, false, true);
    EXPECT_EQ(page->Image->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PageWindow, SurfaceForwardsRealMouseEvents) {
    std::vector<QString> clicks;
    page->OnClick = [&](TSkin*, TSkinButton* c) { clicks.push_back(c->Name); };
    owner.setGeometry(100, 100, 120, 80);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    QTest::mouseMove(page->Image, QPoint(20, 15));
    QTest::mouseClick(page->Image, Qt::LeftButton, {}, QPoint(20, 15));
    // Comparing the whole list also rules out a second click from the same press and release.
    EXPECT_EQ(clicks, std::vector<QString>{"A"});
    EXPECT_EQ(page->Image->Picture().pixel(12, 12) & 0xFFFFFF, 0x202020u);  // hovered look
}

}  // namespace
