#pragma once

#include "core/services/ContentRuleListStore.h"
#include "core/browser/HistoryEntry.h"
#include "core/browser/PageUrl.h"
#include "core/foundation/Relay.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

class Settings;

/// The back-forward list's current item when a page finished loading.
struct HistoryItem {
    PageUrl url;
    /// The page's own title; empty when it has none.
    std::string title;
};

/// Which of the tab's two image files a URL change makes stale.
struct StaleImages {
    bool siteIcon = false;
    bool thumbnail = false;
    bool operator==(const StaleImages&) const = default;
};

/// Where `updateAdBlocking` puts or takes away the compiled rules of a tab.
struct AdBlockingTarget {
    std::function<void(std::shared_ptr<const ContentRuleList> list)> addList;
    std::function<void()> removeAllLists;
};

/// The page life of one browser tab, without the platform: its current URL, what it
/// records in history, when its thumbnail and site icon are stale, its user agent and
/// whether the ad rules are applied. The tab feeds it the engine's events. Main queue.
class BrowserTabPageLife {
public:
    static constexpr const char* MOBILE_USER_AGENT =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 18_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
        "Version/26.0 Mobile/15E148 Safari/604.1";
    static constexpr const char* DESKTOP_USER_AGENT = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) "
                                                      "AppleWebKit/605.1.15 (KHTML, like Gecko) Version/26.0 "
                                                      "Safari/605.1.15";
    /// The rule list the launch compiles from the bundled ad rules.
    static constexpr const char* AD_RULES_IDENTIFIER = "ad-rules";
    /// The console prefix of a failed look-up of the ad rules.
    static constexpr const char* AD_RULES_LOOKUP_FAILED = "Failed to load ad rules with error: ";

    explicit BrowserTabPageLife(DeviceIdiom idiom);
    ~BrowserTabPageLife();
    BrowserTabPageLife(const BrowserTabPageLife&) = delete;
    BrowserTabPageLife& operator=(const BrowserTabPageLife&) = delete;

    // --- Set-up and reloads.
    /// The user agent a new tab starts with: the desktop one on a pad (which then is in
    /// desktop mode), the mobile one on a phone.
    [[nodiscard]] const std::string& initialUserAgent() const;
    /// Restoring: shows `url` and waits (`needsRefresh`); nothing to load. Otherwise the
    /// start page to load, when it is a valid URL. `startPage` is "homepageURL" or the
    /// search engine's home.
    [[nodiscard]] std::optional<std::string> setup(bool restoring, const std::optional<std::string>& url,
                                                   const std::string& startPage);
    /// What `reloadPage` loads: the current URL, else the start page when valid.
    [[nodiscard]] std::optional<std::string> reloadTarget(const std::string& startPage) const;

    // --- Engine events.
    /// The page's URL changed: which image files are stale; the URL becomes current.
    StaleImages urlChanged(const std::optional<PageUrl>& url);
    /// A page was committed.
    void committed(const std::optional<std::string>& urlText);
    /// A load finished: the visit to record, if any. Pages reached by going back
    /// (forward items exist) and a repeat of the last recorded URL record nothing.
    [[nodiscard]] std::optional<HistoryEntry> finished(const std::optional<HistoryItem>& current, bool hasForwardItems);
    /// Whether a site icon is fetched for the page at `url` (not for downloadable files
    /// and restricted hosts).
    [[nodiscard]] static bool wantsSiteIcon(const std::optional<PageUrl>& url);

    // --- User agent.
    /// The custom user agent, else `captured`, else none (empty texts count as none).
    [[nodiscard]] static std::optional<std::string> currentUserAgent(const std::string& customUserAgent,
                                                                     const std::optional<std::string>& captured);

    // --- Content blocking.
    /// Applies or removes the ad rules so that they follow "blockAds": nothing while the
    /// setting equals `blockingAds`; otherwise the list "ad-rules" is looked up when
    /// "adRulesAvailable" holds, and added when the answer comes (on the main queue,
    /// while still wanted and while this object lives); a failed look-up logs, removes
    /// every list and turns blocking off until the next call.
    void updateAdBlocking(const Settings& settings, ContentRuleListStore& store, AdBlockingTarget target);

    // --- State.
    [[nodiscard]] const Relay<std::optional<PageUrl>>& lastVisitedUrl() const { return m_lastVisitedUrl; }
    [[nodiscard]] const std::optional<std::string>& lastHistoryUrl() const { return m_lastHistoryUrl; }
    [[nodiscard]] const std::optional<std::string>& lastCommitedUrl() const { return m_lastCommitedUrl; }
    [[nodiscard]] const std::optional<std::string>& lastFaviconHost() const { return m_lastFaviconHost; }
    [[nodiscard]] bool needsRefresh() const { return m_needsRefresh; }
    void setNeedsRefresh(bool needsRefresh) { m_needsRefresh = needsRefresh; }
    [[nodiscard]] bool blockingAds() const { return m_blockingAds; }
    [[nodiscard]] bool isDesktopMode() const { return m_isDesktopMode; }
    void setDesktopMode(bool desktopMode) { m_isDesktopMode = desktopMode; }
    [[nodiscard]] const std::string& mobileUserAgent() const { return m_mobileUserAgent; }
    [[nodiscard]] const std::string& desktopUserAgent() const { return m_desktopUserAgent; }

private:
    DeviceIdiom m_idiom;
    Relay<std::optional<PageUrl>> m_lastVisitedUrl;
    std::optional<std::string> m_lastHistoryUrl;
    std::optional<std::string> m_lastCommitedUrl;
    std::optional<std::string> m_lastFaviconHost;
    bool m_needsRefresh = false;
    bool m_blockingAds = false;
    bool m_isDesktopMode = false;
    std::string m_mobileUserAgent = MOBILE_USER_AGENT;
    std::string m_desktopUserAgent = DESKTOP_USER_AGENT;
    /// Held by the look-up answers, so that an answer for a tab that is gone does nothing.
    std::shared_ptr<BrowserTabPageLife*> m_self;
};

} // namespace vorn
