/*
 * Looks up and sets header fields by name, and reads from a response what its body holds: its
 * length, its byte range and whether it is encoded. The readers share `header` and answer none, or
 * false for the coding, when the field is absent.
 */
#include "core/net/URLSession.h"

#include "core/foundation/HeaderValue.h"
#include "core/net/HeaderFields.h"

namespace vorn::net {

void URLRequest::setHeader(std::string name, std::string value) {
    // The first match keeps its place and its spelling, and only the value changes; a later field
    // of the same name stays as it is.
    for (auto& field : headers) {
        if (HeaderFields::namesEqual(field.first, name)) {
            field.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> URLRequest::header(std::string_view name) const {
    return HeaderFields::find(headers, name);
}

std::optional<std::string> HTTPURLResponse::header(std::string_view name) const {
    return HeaderFields::find(headers, name);
}

std::optional<std::int64_t> HTTPURLResponse::expectedContentLength() const {
    const auto value = header("Content-Length");
    if (!value) {
        return std::nullopt;
    }
    return HeaderFields::parseNonNegative(trimmedHeaderValue(*value));
}

std::optional<HTTPURLResponse::ContentRange> HTTPURLResponse::contentRange() const {
    const auto value = header("Content-Range");
    if (!value) {
        return std::nullopt;
    }
    // "bytes a-b/c" (c may be "*"); the unit is compared without regard to case.
    auto text = trimmedHeaderValue(*value);
    constexpr std::string_view unit = "bytes";
    // The length check comes first, so a bare "bytes" with no range after it is refused.
    if (text.size() <= unit.size() || !HeaderFields::namesEqual(text.substr(0, unit.size()), unit)) {
        return std::nullopt;
    }
    text = trimmedHeaderValue(text.substr(unit.size()));
    const auto dash = text.find('-');
    const auto slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return std::nullopt;
    }
    const auto first = HeaderFields::parseNonNegative(trimmedHeaderValue(text.substr(0, dash)));
    // In "100-199/500" the dash is at 3 and the slash at 7, so 3 characters from 4 give "199".
    const auto last = HeaderFields::parseNonNegative(trimmedHeaderValue(text.substr(dash + 1, slash - dash - 1)));
    // Both ends are inclusive, so equal values are a valid range of one byte.
    if (!first || !last || *last < *first) {
        return std::nullopt;
    }
    return ContentRange{*first, *last, HeaderFields::parseNonNegative(trimmedHeaderValue(text.substr(slash + 1)))};
}

bool HTTPURLResponse::hasContentCoding() const {
    const auto value = header("Content-Encoding");
    if (!value) {
        return false;
    }
    const auto coding = trimmedHeaderValue(*value);
    // An empty value counts as no coding.
    return !coding.empty() && !HeaderFields::namesEqual(coding, "identity");
}

std::optional<std::int64_t> HTTPURLResponse::contentRangeStart() const {
    const auto range = contentRange();
    return range ? std::optional<std::int64_t>(range->first) : std::nullopt;
}

} // namespace vorn::net
