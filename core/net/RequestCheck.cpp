/*
 * Inspects a request's URL and headers without any I/O; the first problem found decides the error
 * code.
 */
#include "core/net/RequestCheck.h"

#include "core/foundation/Url.h"
#include "core/net/HeaderFields.h"

namespace vorn::net::RequestCheck {
namespace {

std::optional<URLError::Code> urlProblem(const std::string& text) {
    const auto url = Url::parse(text);
    if (!url) {
        return URLError::Code::badURL;
    }
    const auto scheme = url->scheme();
    if (scheme != "http" && scheme != "https") {
        return URLError::Code::unsupportedURL;
    }
    if (!url->host() || url->host()->empty()) {
        return URLError::Code::badURL;
    }
    return std::nullopt;
}

} // namespace

std::optional<URLError::Code> problem(const URLRequest& request) {
    // Looked for in the raw text before parsing, since the URL is later given to libcurl as a C
    // string, which a NUL would cut short.
    if (request.url.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        return URLError::Code::badURL;
    }
    if (auto found = urlProblem(request.url)) {
        return found;
    }
    for (const auto& [name, value] : request.headers) {
        if (!HeaderFields::isSendable(name, value)) {
            return URLError::Code::badRequest;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> requestedRangeStart(const URLRequest& request) {
    const auto range = request.header("Range");
    if (!range) {
        return std::nullopt;
    }
    std::string_view text(*range);
    constexpr std::string_view unit = "bytes=";
    // The text must be longer than the unit, so a bare "bytes=" gives none.
    if (text.size() <= unit.size() || !HeaderFields::namesEqual(text.substr(0, unit.size()), unit)) {
        return std::nullopt;
    }
    text.remove_prefix(unit.size());
    const auto dash = text.find('-');
    if (dash == std::string_view::npos || text.find(',') != std::string_view::npos) {
        return std::nullopt;
    }
    // "bytes=100-199" gives 100. In the suffix form "bytes=-500" the dash comes first, so the
    // number is empty and the result is none.
    return HeaderFields::parseNonNegative(text.substr(0, dash));
}

} // namespace vorn::net::RequestCheck
