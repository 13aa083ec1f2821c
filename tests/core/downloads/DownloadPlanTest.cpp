#include "core/downloads/DownloadPlan.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vorn {
namespace {

struct PlanCase {
    int chunks;
    std::optional<std::int64_t> length;
    int expectedChunks;
    std::vector<PartRange> expectedFirstRanges; // compared from the front
    PartRange expectedLast;
};

class PlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanTable, RangesAreContiguousAndCoverTheFile) {
    const auto& row = GetParam();
    const auto plan = planParts(row.chunks, row.length);
    ASSERT_EQ(plan.chunks, row.expectedChunks);
    ASSERT_EQ(plan.ranges.size(), static_cast<std::size_t>(row.expectedChunks));
    for (std::size_t k = 0; k < row.expectedFirstRanges.size(); ++k) {
        EXPECT_EQ(plan.ranges[k], row.expectedFirstRanges[k]) << "part " << k;
    }
    EXPECT_EQ(plan.ranges.back(), row.expectedLast);
    if (row.length && *row.length > 0 && plan.chunks > 1) {
        const auto total =
            std::accumulate(plan.ranges.begin(), plan.ranges.end(), std::int64_t{0},
                            [](std::int64_t sum, const PartRange& range) { return sum + *range.totalBytesExpected; });
        EXPECT_EQ(total, *row.length);
        // Each part starts right after the one before it ends.
        for (std::size_t k = 1; k < plan.ranges.size(); ++k) {
            EXPECT_EQ(*plan.ranges[k].startByte, *plan.ranges[k - 1].endByte + 1) << "part " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plans, PlanTable,
    testing::Values(PlanCase{3, 1000, 3, {{0, 333, 334}, {334, 666, 333}}, {667, -1, 333}},
                    PlanCase{12, 100, 12, {{0, 8, 9}, {9, 16, 8}, {17, 24, 8}}, {89, -1, 11}},
                    PlanCase{6, 100, 6, {{0, 16, 17}, {17, 32, 16}}, {81, -1, 19}},
                    PlanCase{1, 5000, 1, {}, {std::nullopt, std::nullopt, 5000}},
                    // Without a length there is one part for the whole file, whatever was asked for.
                    PlanCase{6, std::nullopt, 1, {}, {std::nullopt, std::nullopt, std::nullopt}},
                    // Placeholders of a new download before the server answered.
                    PlanCase{3, 0, 3, {{0, 0, 1}, {0, 0, 1}}, {0, -1, 0}}));

TEST(RangeHeaderTest, StartsAfterThePiecesOfThePart) {
    struct Row {
        PartRange range;
        std::int64_t onDisk;
        std::optional<std::string> header;
    };
    const std::vector<Row> rows = {
        {{0, 333, 334}, 0, "bytes=0-333"},
        {{334, 666, 333}, 0, "bytes=334-666"},
        {{667, -1, 333}, 0, "bytes=667-"},
        {{334, 666, 333}, 100, "bytes=434-666"},
        {{std::nullopt, std::nullopt, 9000}, 5000, "bytes=5000-"},
        {{std::nullopt, std::nullopt, std::nullopt}, 0, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rangeHeaderValue(row.range, row.onDisk), row.header) << row.header.value_or("(none)");
    }
}

} // namespace
} // namespace vorn
