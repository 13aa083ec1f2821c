/*
 * Sorts page URLs into host classes by the ending of their host, and shortens a host for
 * analytics.
 */
#include "core/browser/HostClasses.h"

#include "core/downloads/RestrictedHosts.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"

#include <algorithm>

namespace vorn::HostClasses {
namespace {

template <std::size_t N> bool endsWithAny(const PageUrl& url, const std::array<std::string_view, N>& suffixes) {
    if (!url.host) {
        return false;
    }
    const std::string host = normalizedHost(*url.host);
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&host](std::string_view suffix) { return std::string_view(host).ends_with(suffix); });
}

} // namespace

bool isRestricted(const PageUrl& url) {
    return url.host && isRestrictedHost(*url.host);
}

bool isVideoService(const PageUrl& url) {
    return endsWithAny(url, VIDEO_SERVICE_SUFFIXES);
}

bool isKeepInTab(const PageUrl& url) {
    return endsWithAny(url, KEEP_IN_TAB_SUFFIXES);
}

std::string analyticsHost(const PageUrl& url) {
    if (!url.host || url.host->empty()) {
        return "unknown";
    }
    // `baseDomain` works on a parsed URL, so the bare host is wrapped in one. When no base domain
    // results, the full host is reported.
    const auto parsed = Url::parse("http://" + *url.host + "/");
    const auto domain = parsed ? baseDomain(*parsed) : std::nullopt;
    return domain ? *domain : *url.host;
}

} // namespace vorn::HostClasses
