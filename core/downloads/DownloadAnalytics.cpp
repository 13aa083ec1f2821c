/*
 * Turns the steps of a download into analytics events. Each function sends the host that
 * analyticsHost gives for the URL, not the URL itself.
 */
#include "core/downloads/DownloadAnalytics.h"

#include "core/services/Analytics.h"
#include "core/downloads/DownloadUrl.h"

#include <algorithm>
#include <string>

namespace vorn::DownloadAnalytics {
namespace {

std::string extensionOf(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    // A name without a dot, with only a leading dot or with a final dot has no extension:
    // "README", ".profile" and "file." give "", while "a.tar.gz" gives "gz".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size()) {
        return {};
    }
    return std::string(fileName.substr(dot + 1));
}

} // namespace

void downloadStarted(std::string_view url, std::string_view fileName, bool embedded) {
    Analytics::shared()->track("Download Started", {{"host", DownloadUrl::analyticsHost(url)},
                                                    {"extension", extensionOf(fileName)},
                                                    {"embedded", embedded ? "yes" : "no"}});
}

void addedRestrictedContent(std::string_view url) {
    Analytics::shared()->track("Added Restricted Content", {{"host", DownloadUrl::analyticsHost(url)}});
}

void downloadCompleted(std::string_view url, std::int64_t size) {
    Analytics::shared()->track("Download Completed",
                               {{"host", DownloadUrl::analyticsHost(url)},
                                {"size", static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0))}});
}

void downloadFailed(std::string_view url) {
    Analytics::shared()->track("Download Failed", {{"host", DownloadUrl::analyticsHost(url)}});
}

} // namespace vorn::DownloadAnalytics
