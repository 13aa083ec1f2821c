/*
 * Parses the URL text afresh in each function that needs a URL, with a fallback of its own in each
 * for text that does not parse: none, "unknown", the text itself or false.
 */
#include "core/downloads/DownloadUrl.h"

#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"

namespace vorn::DownloadUrl {

std::optional<std::string> host(std::string_view text) {
    const auto url = Url::parse(text);
    if (!url) {
        return std::nullopt;
    }
    return url->host();
}

std::string analyticsHost(std::string_view text) {
    const auto url = Url::parse(text);
    if (!url) {
        return "unknown";
    }
    // A URL that parses but yields no base domain also becomes "unknown".
    return baseDomain(*url).value_or("unknown");
}

std::string forLog(std::string_view text) {
    const auto url = Url::parse(text);
    return url ? url->redactedString() : std::string(text);
}

bool isPlaylistExtension(std::string_view extension) {
    return extension == "m3u8" || extension == "m3u";
}

bool isPlaylist(std::string_view text) {
    const auto url = Url::parse(text);
    return url && isPlaylistExtension(fileExtension(*url));
}

} // namespace vorn::DownloadUrl
