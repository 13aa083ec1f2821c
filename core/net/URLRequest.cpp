#include "core/net/URLSession.h"

#include "core/net/HeaderFields.h"

namespace vorn::net {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

void URLRequest::setHeader(std::string name, std::string value) {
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
    return HeaderFields::parseNonNegative(trimmed(*value));
}

std::optional<HTTPURLResponse::ContentRange> HTTPURLResponse::contentRange() const {
    const auto value = header("Content-Range");
    if (!value) {
        return std::nullopt;
    }
    // "bytes a-b/c" (c may be "*"); the unit is compared without regard to case.
    auto text = trimmed(*value);
    constexpr std::string_view unit = "bytes";
    if (text.size() <= unit.size() || !HeaderFields::namesEqual(text.substr(0, unit.size()), unit)) {
        return std::nullopt;
    }
    text = trimmed(text.substr(unit.size()));
    const auto dash = text.find('-');
    const auto slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return std::nullopt;
    }
    const auto first = HeaderFields::parseNonNegative(trimmed(text.substr(0, dash)));
    const auto last = HeaderFields::parseNonNegative(trimmed(text.substr(dash + 1, slash - dash - 1)));
    if (!first || !last || *last < *first) {
        return std::nullopt;
    }
    return ContentRange{*first, *last, HeaderFields::parseNonNegative(trimmed(text.substr(slash + 1)))};
}

bool HTTPURLResponse::hasContentCoding() const {
    const auto value = header("Content-Encoding");
    if (!value) {
        return false;
    }
    const auto coding = trimmed(*value);
    return !coding.empty() && !HeaderFields::namesEqual(coding, "identity");
}

std::optional<std::int64_t> HTTPURLResponse::contentRangeStart() const {
    const auto range = contentRange();
    return range ? std::optional<std::int64_t>(range->first) : std::nullopt;
}

} // namespace vorn::net
