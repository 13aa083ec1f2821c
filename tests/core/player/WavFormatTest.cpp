/*
 * Checks the header WavFormat writes ahead of the samples, by walking its chunks and by asking for
 * sizes that a 32-bit field cannot hold.
 */
#include "core/player/WavFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorn {
namespace {

// Reads four bytes with the lowest first: 10 B1 02 00 in hex is 176,400. Each byte is widened
// before its shift so that the top one cannot overflow a signed int.
std::uint32_t le32(const WavFormat::Header& header, std::size_t at) {
    return static_cast<std::uint32_t>(header[at]) | (static_cast<std::uint32_t>(header[at + 1]) << 8) |
           (static_cast<std::uint32_t>(header[at + 2]) << 16) | (static_cast<std::uint32_t>(header[at + 3]) << 24);
}

bool tagAt(const WavFormat::Header& header, std::size_t at, const char* tag) {
    return std::memcmp(header.data() + at, tag, 4) == 0;
}

TEST(WavFormatTest, ChunksLeadToSamplesAtByte4096) {
    const auto header = WavFormat::header(176'400);
    EXPECT_TRUE(tagAt(header, 0, "RIFF"));
    EXPECT_TRUE(tagAt(header, 8, "WAVE"));
    // Walking the chunks as a reader does must end at the data chunk, its samples at 4096.
    std::size_t at = 12;
    std::vector<std::string> chunks;
    // Stops at the header's end if no data chunk turns up, so a wrong chunk size fails the checks
    // below instead of reading past the array.
    while (at + 8 <= header.size() && !tagAt(header, at, "data")) {
        chunks.emplace_back(reinterpret_cast<const char*>(header.data() + at), 4);
        // A chunk's size leaves out its own tag and size field, hence the extra 8.
        at += 8 + le32(header, at + 4);
    }
    EXPECT_EQ(chunks, (std::vector<std::string>{"fmt ", "FLLR"}));
    ASSERT_EQ(at + 8, WavFormat::DATA_OFFSET);
    EXPECT_EQ(le32(header, at + 4), 176'400u);
    // The outer size leaves out the first 8 bytes: 176,400 + 4096 - 8 = 180,488.
    EXPECT_EQ(le32(header, 4), 176'400u + WavFormat::DATA_OFFSET - 8);
}

TEST(WavFormatTest, SizesPastWhatThirtyTwoBitsHoldAreClampedToWholeFrames) {
    const std::uint64_t limit = WavFormat::MAX_DESCRIBED_DATA_BYTES;
    struct Case {
        std::uint64_t dataBytes;
        std::uint32_t described;
    };
    // The last case is 5 GiB, which cut to 32 bits would read as 1 GiB; the limit has to be
    // described instead.
    for (const auto& [dataBytes, described] : {Case{0, 0}, Case{limit, static_cast<std::uint32_t>(limit)},
                                               Case{limit + 4, static_cast<std::uint32_t>(limit)},
                                               Case{std::uint64_t{5} << 30, static_cast<std::uint32_t>(limit)}}) {
        SCOPED_TRACE(dataBytes);
        const auto header = WavFormat::header(dataBytes);
        EXPECT_EQ(le32(header, WavFormat::DATA_OFFSET - 4), described);
        // Added in 64 bits so that the expected value itself cannot wrap.
        EXPECT_EQ(le32(header, 4), std::uint64_t{described} + WavFormat::DATA_OFFSET - 8);
    }
    // Together these three pin the limit as the largest number of whole frames whose outer size
    // still fits in 32 bits: one more frame would overflow it.
    EXPECT_EQ(limit % WavFormat::BYTES_PER_FRAME, 0u);
    EXPECT_LE(limit + WavFormat::DATA_OFFSET - 8, std::uint64_t{UINT32_MAX});
    EXPECT_GT(limit + WavFormat::BYTES_PER_FRAME + WavFormat::DATA_OFFSET - 8, std::uint64_t{UINT32_MAX});
}

} // namespace
} // namespace vorn
