#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

/// What a "Range" request header asks of a body of known size.
struct ByteRange {
    enum class Kind {
        /// No header, or one that is not a single "bytes=" range: the whole body (200).
        whole,
        /// The bytes `first` to `last`, both included and inside the body (206).
        part,
        /// A single range that no byte of the body satisfies (416).
        unsatisfiable,
    };

    Kind kind = Kind::whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;

    [[nodiscard]] std::uint64_t length() const { return last - first + 1; }
};

/// Reads `header` ("bytes=a-b", "bytes=a-", "bytes=-n") against a body of `size` bytes; an
/// end beyond the body is cut to its last byte. Several ranges are answered with the whole
/// body. Any thread.
[[nodiscard]] ByteRange parseByteRange(std::string_view header, std::uint64_t size);

} // namespace vorn
