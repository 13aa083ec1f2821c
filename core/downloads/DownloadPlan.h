#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// The byte range one part fetches. `endByte` -1 means "to the end of the file"; a
/// single-part download has neither start nor end. A plain value; any thread.
struct PartRange {
    std::optional<std::int64_t> startByte;
    std::optional<std::int64_t> endByte;
    /// Bytes the part fetches in all; none when the file's length is unknown.
    std::optional<std::int64_t> totalBytesExpected;

    friend bool operator==(const PartRange&, const PartRange&) = default;
};

/// The parts of a download: their number and their contiguous ranges in order. A plain
/// value; any thread.
struct PartPlan {
    int chunks = 1;
    std::vector<PartRange> ranges;
};

/// Splits a file of `contentLength` bytes into `chunks` parts: part 0 fetches bytes
/// 0 … s, part k bytes s·k + 1 … s·(k + 1), the last part up to the end, s being the
/// length divided by the count. Without a length there is one part for the whole file.
/// Pure; any thread.
[[nodiscard]] PartPlan planParts(int chunks, std::optional<std::int64_t> contentLength);

/// The value of the "Range" header for a part that already holds `bytesOnDisk` bytes
/// of its range ("bytes=434-666", "bytes=5000-"), or none when the whole file is asked
/// for from its start. Pure; any thread.
[[nodiscard]] std::optional<std::string> rangeHeaderValue(const PartRange& range, std::int64_t bytesOnDisk);

} // namespace vorn
