/*
 * Checks the arithmetic of the waveform: two layers of bars are laid out from a view size, a bar
 * count, a gap, a pair of amplitudes and a clock, and a shown amplitude is eased towards a target
 * that has a floor.
 */
#include "core/player/WaveformGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorn;

namespace {

TEST(WaveformGeometryTest, barsFillTheWidthWithTheirGaps) {
    const auto bars = WaveformGeometry::barRects(300, 100, 25, 2, {1, 1}, 0);
    ASSERT_EQ(bars.front.size(), 25U);
    ASSERT_EQ(bars.back.size(), 25U);
    // 25 bars have 24 gaps between them, so each bar is (300 - 24 * 2) / 25 = 10.08 wide.
    EXPECT_NEAR(bars.front[0].width, 10.08, 1e-9);
    EXPECT_DOUBLE_EQ(bars.front[0].x, 0);
    EXPECT_NEAR(bars.front[1].x - (bars.front[0].x + bars.front[0].width), 2.0, 1e-9);
    EXPECT_NEAR(bars.front.back().x + bars.front.back().width, 300, 1e-9);
    for (const auto* layer : {&bars.front, &bars.back}) {
        for (const auto& bar : *layer) {
            // Every bar stands on the bottom edge and stays inside the view.
            EXPECT_NEAR(bar.y + bar.height, 100, 1e-9);
            EXPECT_GE(bar.height, 0);
            EXPECT_LE(bar.height, 100);
        }
    }
}

TEST(WaveformGeometryTest, heightsFollowTheAmplitudeAndTheEnvelope) {
    // At clock 0 the wave is cos(3a): the middle bar (a = 0) is the full height, the edges
    // fall to 40% (front) and 50% (back) of the wave.
    const auto full = WaveformGeometry::barRects(300, 100, 25, 2, {1, 1}, 0);
    const auto middle = full.front[12];
    EXPECT_LE(middle.height, 100);
    EXPECT_GT(middle.height, 95);
    // Position a runs from -1 at the first bar to 1 at the last, so bar 12 of 25 sits at 0. At -1
    // the front is |cos(-3)| * 0.4 * 100, about 39.6.
    const double a = -1.0;
    EXPECT_NEAR(full.front[0].height, std::abs(std::cos(3 * a)) * 0.4 * 100, 1e-3);
    EXPECT_NEAR(full.back[0].height, std::abs(std::cos(3 * a + 0.8)) * 0.5 * 100, 1e-3);

    const auto silent = WaveformGeometry::barRects(300, 100, 25, 2, {0, 0}, 123456);
    for (const auto& bar : silent.front) {
        EXPECT_EQ(bar.height, 0);
    }
    // The wave travels as processor time passes.
    const auto later = WaveformGeometry::barRects(300, 100, 25, 2, {1, 1}, 600000);
    EXPECT_NE(later.front[12].height, middle.height);
    // A view without width gives no bars at all.
    EXPECT_TRUE(WaveformGeometry::barRects(0, 100, 25, 2, {1, 1}, 0).front.empty());
}

TEST(WaveformGeometryTest, smoothingMovesThirtyPercentTowardsAFlooredTarget) {
    // One step is shown + 0.3 * (target - shown), so 0 goes to 0.3 and 1 falls to 0.7.
    EXPECT_FLOAT_EQ(WaveformGeometry::smoothedAmplitude(0.0F, 1.0F), 0.3F);
    EXPECT_FLOAT_EQ(WaveformGeometry::smoothedAmplitude(1.0F, 0.0F), 0.7F);
    EXPECT_FLOAT_EQ(WaveformGeometry::target(0.0F), 0.05F);
    EXPECT_FLOAT_EQ(WaveformGeometry::target(0.6F), 0.6F);
    float shown = 0;
    for (int tick = 0; tick < 30; ++tick) {
        shown = WaveformGeometry::smoothedAmplitude(shown, WaveformGeometry::target(0.0F));
    }
    // Each tick leaves 70% of the distance, so after 30 ticks the gap to 0.05 is about 0.000001.
    EXPECT_NEAR(shown, 0.05F, 1e-4);
}

} // namespace
