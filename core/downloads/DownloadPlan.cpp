/*
 * Turns a chunk count and an optional length into byte ranges, then a range plus the bytes already
 * held into a "Range" header, with an end of -1 leaving it open.
 */
#include "core/downloads/DownloadPlan.h"

#include <algorithm>

namespace vorn {

PartPlan planParts(int chunks, std::optional<std::int64_t> contentLength) {
    PartPlan plan;
    plan.chunks = std::max(chunks, 1);
    if (!contentLength && plan.chunks > 1) {
        plan.chunks = 1;
    }
    if (plan.chunks == 1) {
        plan.ranges.push_back(PartRange{std::nullopt, std::nullopt, contentLength});
        return plan;
    }
    const std::int64_t length = *contentLength;
    const std::int64_t count = plan.chunks;
    // For 1000 bytes in 3 parts the share is 333: bytes 0-333, 334-666 and 667 to the end, so 334
    // + 333 + 333 bytes.
    const std::int64_t share = length / count;
    for (std::int64_t k = 0; k < count; ++k) {
        PartRange range;
        const std::int64_t product = share * k;
        range.startByte = product > 0 ? product + 1 : product;
        const bool last = k == count - 1;
        range.endByte = last ? -1 : share * (k + 1);
        range.totalBytesExpected = last ? length - *range.startByte : *range.endByte - *range.startByte + 1;
        plan.ranges.push_back(range);
    }
    return plan;
}

std::optional<std::string> rangeHeaderValue(const PartRange& range, std::int64_t bytesOnDisk) {
    if (range.startByte && range.endByte) {
        // Bytes held move only the start: range 334-666 with 100 held asks for "bytes=434-666".
        std::string value = "bytes=" + std::to_string(*range.startByte + bytesOnDisk) + "-";
        if (*range.endByte != -1) {
            value += std::to_string(*range.endByte);
        }
        return value;
    }
    if (bytesOnDisk > 0) {
        return "bytes=" + std::to_string(bytesOnDisk) + "-";
    }
    return std::nullopt;
}

} // namespace vorn
