/*
 * Runs one table of byte counts through ByteCountFormatter::fileString and compares the exact
 * text, from zero to both ends of the 64-bit range.
 */
#include "core/foundation/ByteCountFormatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace {

TEST(ByteCountFormatterTest, DecimalUnitsRoundedHalfUpWithTrailingZerosDropped) {
    // MB keeps one decimal, GB and above two: 1'250'000 is 1.25 MB and gives 1.3 MB, while
    // 1'005'000'000 gives 1.01 GB. Halves round away from zero, so -1500 gives -2 KB. The lowest
    // 64-bit value has no positive counterpart, so simply negating it would overflow.
    const std::vector<std::pair<std::int64_t, std::string>> table = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"}, // would be "1000 KB": the next unit takes over
        {1'000'000, "1 MB"},
        {1'250'000, "1.3 MB"},
        {1'200'000, "1.2 MB"},
        {35'000'000, "35 MB"},
        {35'049'999, "35 MB"},
        {120'000'000, "120 MB"},
        {999'950'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'005'000'000, "1.01 GB"},
        {10'000'000'000, "10 GB"},
        {2'500'000'000'000, "2.5 TB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
        {-1500, "-2 KB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
    };
    for (const auto& [bytes, text] : table) {
        EXPECT_EQ(ByteCountFormatter::fileString(bytes), text) << bytes;
    }
}

} // namespace
} // namespace vorn
