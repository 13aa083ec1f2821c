#include "core/net/RequestCheck.h"

#include "core/net/HeaderFields.h"

#include <curl/curl.h>

#include <memory>

namespace vorn::net::RequestCheck {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<URLError::Code> urlProblem(const std::string& text) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) {
        return URLError::Code::unknown;
    }
    const CURLUcode parsed = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0);
    if (parsed == CURLUE_UNSUPPORTED_SCHEME) {
        return URLError::Code::unsupportedURL;
    }
    if (parsed != CURLUE_OK) {
        return URLError::Code::badURL;
    }
    char* rawScheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &rawScheme, 0) != CURLUE_OK) {
        return URLError::Code::badURL;
    }
    const std::unique_ptr<char, TextDeleter> scheme(rawScheme);
    const std::string_view name(scheme.get());
    if (name != "http" && name != "https") {
        return URLError::Code::unsupportedURL;
    }
    char* rawHost = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &rawHost, 0) != CURLUE_OK) {
        return URLError::Code::badURL;
    }
    const std::unique_ptr<char, TextDeleter> host(rawHost);
    if (!host || *host == '\0') {
        return URLError::Code::badURL;
    }
    return std::nullopt;
}

} // namespace

std::optional<URLError::Code> problem(const URLRequest& request) {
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
    if (text.size() <= unit.size() || !HeaderFields::namesEqual(text.substr(0, unit.size()), unit)) {
        return std::nullopt;
    }
    text.remove_prefix(unit.size());
    const auto dash = text.find('-');
    if (dash == std::string_view::npos || text.find(',') != std::string_view::npos) {
        return std::nullopt;
    }
    return HeaderFields::parseNonNegative(text.substr(0, dash));
}

} // namespace vorn::net::RequestCheck
