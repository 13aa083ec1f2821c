/*
 * Turns a view size, a bar count, two amplitudes and a clock reading into two lists of rectangles.
 * Nothing is kept between calls, so the wave moves only because the caller passes a later clock.
 * The other two functions are the arithmetic for easing an amplitude towards a level.
 */
#include "core/player/WaveformGeometry.h"

#include <algorithm>
#include <cmath>

namespace vorn {

WaveformBars WaveformGeometry::barRects(double width, double height, std::size_t count, double padding,
                                        std::array<double, 2> amplitude, std::clock_t clock) {
    WaveformBars bars;
    // Also keeps `count - 1` from wrapping round at zero and `x / width` from dividing by zero.
    if (count == 0 || width <= 0) {
        return bars;
    }
    const double gaps = padding * static_cast<double>(count - 1);
    // Width 100 with 5 bars and padding 5 leaves 80, so each bar is 16 wide.
    const double barWidth = std::max(0.0, width - gaps) / static_cast<double>(count);
    // Negative, so the crests move right as the clock grows.
    const double phase = static_cast<double>(clock) / -400000.0;
    bars.front.reserve(count);
    bars.back.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = (barWidth + padding) * static_cast<double>(i);
        const double a = 2 * (x / width) - 1;
        const float f = std::fabs(1.0F - std::fabs(static_cast<float>(a)));
        const struct {
            std::vector<WaveformBar>* layer;
            double offset;
            float floor;
            double scale;
        } layers[] = {{&bars.front, 0.0, 0.4F, amplitude[0]}, {&bars.back, 0.8, 0.5F, amplitude[1]}};
        for (const auto& layer : layers) {
            const double wave = std::cos(3 * a + phase + layer.offset);
            // Halfway to an edge `f` is 0.5, which gives 0.7 in front and 0.75 behind.
            const float envelope = f + (1.0F - f) * layer.floor;
            // The absolute value folds the wave's negative half upwards, so troughs show as bars
            // too.
            const double barHeight = std::fabs(wave * envelope) * height * layer.scale;
            layer.layer->push_back({.x = x, .y = height - barHeight, .width = barWidth, .height = barHeight});
        }
    }
    return bars;
}

float WaveformGeometry::smoothedAmplitude(float current, float target) {
    // From 0 towards a steady 1 the steps give 0.3, 0.51, 0.657.
    return current * 0.7F + target * 0.3F;
}

float WaveformGeometry::target(float level) {
    return std::max(level, 0.05F);
}

} // namespace vorn
