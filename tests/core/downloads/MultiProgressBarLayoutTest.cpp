/*
 * Checks the geometry of a progress bar made of equal segments, where each frame covers the
 * unfilled right part of its segment. The tests pass plain fractions and sizes and compare the
 * returned numbers, so no view is needed.
 */
#include "core/downloads/MultiProgressBarLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorn {
namespace {

TEST(MultiProgressBarLayoutTest, FractionsAreHeldToZeroToOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Out-of-range values go to the nearer end, and infinities do the same. NaN has no nearer end
    // and becomes 0, an empty segment.
    EXPECT_EQ(MultiProgressBarLayout::clamped({1.5F, -0.2F}), (std::vector<float>{1.0F, 0.0F}));
    EXPECT_EQ(MultiProgressBarLayout::clamped({nan, inf, -inf, 0.25F}), (std::vector<float>{0.0F, 1.0F, 0.0F, 0.25F}));
}

TEST(MultiProgressBarLayoutTest, EachSegmentIsTheNthShareWithItsUnfilledRightPartCovered) {
    // One part: the cover starts where the fill ends.
    EXPECT_EQ(MultiProgressBarLayout::coverFrames({0.25F}, 200, 6), (std::vector<SegmentFrame>{{50, 0, 150, 6}}));
    EXPECT_EQ(MultiProgressBarLayout::coverFrames({0.0F}, 200, 6), (std::vector<SegmentFrame>{{0, 0, 200, 6}}));
    EXPECT_EQ(MultiProgressBarLayout::coverFrames({1.0F}, 200, 6), (std::vector<SegmentFrame>{{200, 0, 0, 6}}));

    // Four parts at one half: cover i starts at W·(i/4 + 1/8) and is W/8 wide.
    const auto four = MultiProgressBarLayout::coverFrames({0.5F, 0.5F, 0.5F, 0.5F}, 320, 4);
    ASSERT_EQ(four.size(), 4U);
    // Each segment is 80 wide and half filled, so the cover of segment 1 starts at 80 + 40 = 120
    // and ends at 160.
    for (std::size_t i = 0; i < four.size(); ++i) {
        EXPECT_DOUBLE_EQ(four[i].x, 320.0 * (static_cast<double>(i) / 4 + 1.0 / 8)) << i;
        EXPECT_DOUBLE_EQ(four[i].width, 40.0) << i;
        EXPECT_EQ(four[i].height, 4.0);
    }
}

TEST(MultiProgressBarLayoutTest, TwelvePartsTileTheBarWithoutGapsOrOverlapInFloatPrecision) {
    std::vector<float> fractions;
    for (int i = 0; i < 12; ++i) {
        // Fractions run from exactly 0 to exactly 1, so the first segment is fully covered and the
        // last not at all.
        fractions.push_back(static_cast<float>(i) / 11.0F);
    }
    const double width = 351;
    const auto frames = MultiProgressBarLayout::coverFrames(fractions, width, 3);
    ASSERT_EQ(frames.size(), 12U);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The cover ends where the next segment begins (up to 32-bit float rounding).
        EXPECT_NEAR(frames[i].x, width * (static_cast<double>(i) + fractions[i]) / 12.0, 1e-4) << i;
        EXPECT_NEAR(frames[i].x + frames[i].width, width * static_cast<double>(i + 1) / 12.0, 1e-4) << i;
    }
    EXPECT_EQ(frames.front().x, 0.0);
    EXPECT_EQ(frames.back().width, 0.0);
}

TEST(MultiProgressBarLayoutTest, NoFractionsGiveNoFrames) {
    EXPECT_TRUE(MultiProgressBarLayout::coverFrames({}, 100, 4).empty());
}

} // namespace
} // namespace vorn
