#pragma once

#include <array>
#include <cstddef>
#include <ctime>
#include <vector>

namespace vorn {

/// A filled rectangle of the waveform, in the view's coordinates (y grows downwards).
struct WaveformBar {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct WaveformBars {
    /// The front layer, drawn in the upper colour.
    std::vector<WaveformBar> front;
    /// The back layer, drawn behind in the lower colour at alpha 0.45.
    std::vector<WaveformBar> back;
};

/// The waveform's two layers of `count` bars each, rising from the bottom edge of a view
/// `width` × `height` with `padding` between bars. A cosine wave runs across them as
/// the processor time `clock` (`std::clock()` ticks) passes, tallest in the middle and
/// falling to 40% (front) and 50% (back) of the wave at the edges, scaled by the front
/// and back `amplitude`; the back layer runs 0.8 radians ahead. `count` at least 1.
/// Any thread.
struct WaveformGeometry {
    [[nodiscard]] static WaveformBars barRects(double width, double height, std::size_t count, double padding,
                                               std::array<double, 2> amplitude, std::clock_t clock);

    /// One step of the screen's smoothing: the shown amplitude moves 30% of the way to the target.
    [[nodiscard]] static float smoothedAmplitude(float current, float target);
    /// The target the screen gives a channel's level: at least 0.05, so the wave never rests flat.
    [[nodiscard]] static float target(float level);
};

} // namespace vorn
