#pragma once

#include <vector>

namespace vorn {

/// The rectangle of one segment's unfilled cover, in the bar's coordinates.
struct SegmentFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const SegmentFrame&) const = default;
};

/// The geometry of the segmented progress bar: one segment per part, each the n-th
/// share of the bar. A segment's filled left share shows the fill gradient that spans
/// the whole bar; its unfilled right share is covered in the empty colour. Any thread.
namespace MultiProgressBarLayout {

/// Every fraction held to 0...1: above 1 becomes 1, below 0 becomes 0, and a value that
/// is not a number becomes 0.
[[nodiscard]] std::vector<float> clamped(std::vector<float> fractions);

/// The unfilled cover of each segment in a bar of `width` by `height`: with g = 1/n,
/// segment i at fraction p starts at width × (g·i + g·p) and is width × g·(1 − p) wide,
/// the bracketed products taken in 32-bit floats. Empty for no fractions. The fractions
/// are expected to be clamped.
[[nodiscard]] std::vector<SegmentFrame> coverFrames(const std::vector<float>& fractions, double width, double height);

} // namespace MultiProgressBarLayout
} // namespace vorn
