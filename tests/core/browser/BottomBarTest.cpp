#include "core/browser/BottomBar.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Scrolls from offset `from` by `distance` points (positive: towards the page's end) in
// steps of one point, as a drag does.
void scrollBy(BottomBar& bar, double from, double distance) {
    bar.scrolled(from);
    const double step = distance > 0 ? 1 : -1;
    for (double moved = 0; moved != distance; moved += step) {
        bar.scrolled(from + moved + step);
    }
}

TEST(BottomBarTest, ADragMovesTheBarPointForPointAndAReleaseSnapsItToTheLastDirection) {
    BottomBar bar;
    bar.dragBegan();
    scrollBy(bar, 0, 30);
    EXPECT_EQ(bar.offset(), -30);
    EXPECT_FALSE(bar.isLocked());
    EXPECT_EQ(bar.dragEnded(), (BottomBarMove{.offset = BottomBar::HIDDEN, .animated = true}));
    EXPECT_TRUE(bar.isLocked());

    // Locked: dragging either way leaves it hidden, and a release without momentum too.
    bar.dragBegan();
    scrollBy(bar, 30, -10);
    scrollBy(bar, 20, 5);
    EXPECT_EQ(bar.offset(), BottomBar::HIDDEN);
    EXPECT_FALSE(bar.dragEnded());
    EXPECT_EQ(bar.offset(), BottomBar::HIDDEN);

    // A release that starts a deceleration after a move towards the top shows it.
    bar.dragBegan();
    scrollBy(bar, 25, -3);
    bar.dragEnded();
    EXPECT_EQ(bar.decelerationBegan(), (BottomBarMove{.offset = BottomBar::VISIBLE, .animated = true}));
    EXPECT_FALSE(bar.isLocked());
}

TEST(BottomBarTest, ScrollingWithoutADragNeverMovesTheBar) {
    BottomBar bar;
    scrollBy(bar, 0, 200);
    EXPECT_EQ(bar.offset(), BottomBar::VISIBLE);
    EXPECT_FALSE(bar.decelerationBegan());

    bar.dragBegan();
    scrollBy(bar, 200, 100);
    EXPECT_EQ(bar.offset(), BottomBar::HIDDEN);
    EXPECT_TRUE(bar.isLocked()) << "reaching the hidden end during the drag locks it";
}

TEST(BottomBarTest, ADragTowardsTheTopShowsAPartlyHiddenBar) {
    BottomBar bar;
    bar.dragBegan();
    scrollBy(bar, 100, 20);
    scrollBy(bar, 120, -5);
    EXPECT_EQ(bar.offset(), -15);
    EXPECT_EQ(bar.dragEnded(), (BottomBarMove{.offset = BottomBar::VISIBLE, .animated = true}));
}

TEST(BottomBarTest, ShowingAndTappingBringTheBarBackOnlyWhenNeeded) {
    BottomBar bar;
    EXPECT_FALSE(bar.show()) << "already visible";
    bar.dragBegan();
    scrollBy(bar, 0, 50);
    bar.dragEnded();
    EXPECT_FALSE(bar.tapped(2000, 600)) << "a page that can scroll";
    EXPECT_EQ(bar.tapped(600, 600), (BottomBarMove{.offset = BottomBar::VISIBLE, .animated = true}));
    EXPECT_FALSE(bar.isLocked());
}

} // namespace
} // namespace vorn
