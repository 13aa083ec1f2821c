/*
 * Turns one navigation request of a tab into a decision by passing it through a fixed sequence:
 * restricted host, page script, frame check, re-load check, then probe or keep-in-tab. The
 * one-time passes and the probed URLs are the state that carries over between calls. A refused URL
 * leaves an entry in one of them, so the same URL passes when it comes back.
 */
#include "core/browser/BrowserTabPolicy.h"

#include "core/browser/HostClasses.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"

namespace vorn {
namespace {

// Form submissions, back and forward moves and reloads are left out, so they are not probed even
// when the URL looks like a file.
bool mayBeProbed(NavigationType type) {
    return type == NavigationType::linkClicked || type == NavigationType::typed || type == NavigationType::other ||
           type == NavigationType::redirect;
}

bool looksDownloadable(const PageUrl& url) {
    // Only http(s) can be probed; other schemes (file, data, blob) are never offered.
    if (!url.isHttp()) {
        return false;
    }
    const auto parsed = Url::parse(url.text);
    return parsed && isDownloadableFile(*parsed);
}

} // namespace

NavigationDecision BrowserTabPolicy::decide(const NavigationRequest& request, bool hasMediaSourceScript) {
    NavigationDecision decision;
    const PageUrl& url = request.url;
    const bool restricted = HostClasses::isRestricted(url);
    if (restricted) {
        decision.restrictedContentHost = HostClasses::analyticsHost(url);
    }
    // A URL without a host leaves the script as it is.
    if (m_idiom == DeviceIdiom::pad && url.host) {
        const bool video = HostClasses::isVideoService(url);
        if (video && !hasMediaSourceScript) {
            decision.script = MediaSourceScriptChange::add;
        } else if (!video && hasMediaSourceScript) {
            decision.script = MediaSourceScriptChange::remove;
        }
    }

    if (!request.isMainFrame) {
        decision.generation = m_generation;
        return decision;
    }
    bool tabReload = m_probedInGeneration.contains(url.text);
    // Erasing through the iterator removes one entry only, so two passes for the same URL let two
    // loads through.
    if (const auto once = m_allowedOnce.find(url.text); once != m_allowedOnce.end()) {
        m_allowedOnce.erase(once);
        tabReload = true;
    }
    if (!tabReload) {
        ++m_generation;
        // The lookup above has to come before this clearing, or a repeated URL would be probed
        // again.
        m_probedInGeneration.clear();
    }
    decision.generation = m_generation;
    if (tabReload) {
        return decision;
    }

    if (mayBeProbed(request.type) && !restricted && looksDownloadable(url)) {
        m_probedInGeneration.insert(url.text);
        decision.verdict = NavigationVerdict::probe;
    } else if (request.type == NavigationType::linkClicked && HostClasses::isKeepInTab(url)) {
        m_allowedOnce.insert(url.text);
        decision.verdict = NavigationVerdict::keepInTab;
    }
    return decision;
}

void BrowserTabPolicy::allowOnce(const std::string& urlText) {
    m_allowedOnce.insert(urlText);
}

} // namespace vorn
