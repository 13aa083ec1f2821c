/*
 * Computes the cover rectangles from the parts' fractions without keeping any state.
 */
#include "core/downloads/MultiProgressBarLayout.h"

#include <cmath>

namespace vorn::MultiProgressBarLayout {

std::vector<float> clamped(std::vector<float> fractions) {
    for (float& value : fractions) {
        // NaN fails both comparisons, so without its own test it would pass through unchanged.
        if (std::isnan(value) || value < 0.0F) {
            value = 0.0F;
        } else if (value > 1.0F) {
            value = 1.0F;
        }
    }
    return fractions;
}

std::vector<SegmentFrame> coverFrames(const std::vector<float>& fractions, double width, double height) {
    std::vector<SegmentFrame> frames;
    if (fractions.empty()) {
        return frames;
    }
    const float share = 1.0F / static_cast<float>(fractions.size());
    frames.reserve(fractions.size());
    for (std::size_t index = 0; index < fractions.size(); ++index) {
        const float fraction = fractions[index];
        // With four fractions and a width of 200, index 1 at 0.5 starts at 0.25 + 0.125 = 0.375,
        // so x is 75; its cover is 25 wide and ends at 100, where the next segment begins.
        const float start = share * static_cast<float>(index) + share * fraction;
        const float coverShare = share * (1.0F - fraction);
        frames.push_back(
            SegmentFrame{width * static_cast<double>(start), 0.0, width * static_cast<double>(coverShare), height});
    }
    return frames;
}

} // namespace vorn::MultiProgressBarLayout
