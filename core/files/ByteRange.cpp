/*
 * Turns a range header into one inclusive byte span by checking its form first and the body size
 * last, so malformed text falls back to the default whole-body result and only a well-formed range
 * can come out unsatisfiable.
 */
#include "core/files/ByteRange.h"

#include "core/foundation/HeaderValue.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace vorn {
namespace {

// The whole text must be digits: "12x" stops before the end, and a sign or a value over 64 bits
// also gives none.
std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

ByteRange parseByteRange(std::string_view header, std::uint64_t size) {
    header = trimmedHeaderValue(header);
    constexpr std::string_view UNIT = "bytes=";
    if (header.size() < UNIT.size() || header.substr(0, UNIT.size()) != UNIT ||
        header.find(',') != std::string_view::npos) {
        return {};
    }
    const auto spec = trimmedHeaderValue(header.substr(UNIT.size()));
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos) {
        return {};
    }
    const auto firstText = trimmedHeaderValue(spec.substr(0, dash));
    const auto lastText = trimmedHeaderValue(spec.substr(dash + 1));
    const ByteRange unsatisfiable{ByteRange::Kind::unsatisfiable, 0, 0};
    if (firstText.empty()) {
        // The last n bytes.
        const auto count = number(lastText);
        if (!count) {
            return {};
        }
        if (*count == 0 || size == 0) {
            return unsatisfiable;
        }
        // For a size of 100, "-30" gives 70 to 99, while "-500" is cut to 100 and gives 0 to 99.
        const auto taken = std::min(*count, size);
        return {ByteRange::Kind::part, size - taken, size - 1};
    }
    const auto first = number(firstText);
    const auto last = lastText.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(lastText);
    if (!first || !last || *last < *first) {
        return {};
    }
    // This also catches an empty body, so size - 1 below cannot wrap.
    if (*first >= size) {
        return unsatisfiable;
    }
    return {ByteRange::Kind::part, *first, std::min(*last, size - 1)};
}

} // namespace vorn
