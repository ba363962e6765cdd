/*
 * Shows one balloon hint below and then above the same anchor point, checking its edges against
 * that point, and finally cancels it.
 */
#include <gtest/gtest.h>

#include "platform/widgets/balloon_hint.h"
#include "skin_test_support.h"

namespace {

TEST(BalloonHint, TailTipSitsOnTheAnchor) {
    TestApp();
    plat::BalloonHint balloon;
    balloon.ShowAt(QPoint(300, 200), "Hint text", true);
    ASSERT_TRUE(balloon.IsShowing());
    EXPECT_EQ(balloon.geometry().top(), 200);  // opens below
    EXPECT_LT(balloon.geometry().left(), 300);
    EXPECT_GT(balloon.geometry().right(), 300);
    balloon.ShowAt(QPoint(300, 200), "Hint text", false);
    // QRect::bottom() is the last row inside the rectangle, here 199, so adding one gives the edge
    // that meets the anchor.
    EXPECT_EQ(balloon.geometry().bottom() + 1, 200);  // opens above
    EXPECT_FALSE(balloon.OpensDownwards());
    balloon.Cancel();
    EXPECT_FALSE(balloon.IsShowing());
}

}  // namespace
