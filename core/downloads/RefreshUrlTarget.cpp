/*
 * Turns typed text into a new URL for an existing download, or turns it down. The checks run in a
 * fixed order and each failed one returns at once: openable URL, file name present, host not
 * restricted, then the name compared with the current one. Only a URL that passes the first three
 * can reach `changeUrl`, directly or through the answer to the mismatch question.
 */
#include "core/downloads/RefreshUrlTarget.h"

#include "core/services/Alert.h"
#include "core/services/Analytics.h"
#include "core/downloads/DownloadAlerts.h"
#include "core/downloads/DownloadsListPrompts.h"
#include "core/downloads/RestrictedHosts.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"

#include <nlohmann/json.hpp>

namespace vorn {
namespace {

void trackHost(std::string_view event, const std::string& host) {
    Analytics::shared()->track(event, nlohmann::json{{"host", host}});
}

// The alerts of a rejected URL show only while the screen that asked exists.
void showOnScreen(void (*show)(), const RefreshUrlTarget& target) {
    // A target without a `screenExists` function counts as having its screen, so the alert shows.
    if (!target.screenExists || target.screenExists()) {
        show();
    }
}

} // namespace

void applyRefreshedUrl(const std::string& text, const RefreshUrlTarget& target) {
    if (text.empty()) {
        return;
    }
    const auto openable = openableURLFromTypedText(text);
    const std::string urlText = openable.value_or(text);
    const std::optional<Url> url = openable ? Url::parse(urlText) : std::nullopt;
    if (!url) {
        trackHost("URL Refreshed", "invalid");
        showOnScreen(showInvalidUrlAlert, target);
        return;
    }
    const std::string domain = baseDomain(*url).value_or("unknown");
    trackHost("URL Refreshed", domain);

    const std::string name = url->lastPathComponent();
    // An empty name gives npos too, so "" and "/" are both rejected here.
    if (name.find_first_not_of('/') == std::string::npos) {
        showOnScreen(showInvalidUrlAlert, target);
        return;
    }
    if (url->host() && isRestrictedHost(*url->host())) {
        trackHost("Added Restricted Content", domain);
        showOnScreen(showRestrictedContentAlert, target);
        return;
    }
    if (name != target.currentFileName) {
        // The callback holds its own copies of the function and the text, not a reference to
        // `target`, so it stays valid however late the question is answered.
        presentAlert(makeFileNameMismatchQuestion([changeUrl = target.changeUrl, urlText] {
            if (changeUrl) {
                changeUrl(urlText);
            }
        }));
        return;
    }
    if (target.changeUrl) {
        target.changeUrl(urlText);
    }
}

} // namespace vorn
