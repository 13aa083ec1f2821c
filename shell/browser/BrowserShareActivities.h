#pragma once

#include "core/browser/BookmarkEntryStore.h"
#include "core/browser/ShareActivities.h"
#include "core/store/Database.h"

#include <memory>

namespace vorn {
class Analytics;
class Settings;
} // namespace vorn

namespace vorn::shell {

class WebView;

/// What the browser screen's share menu runs for a page activity: the bookmark and
/// homepage activities on the records and settings, the site switches on the tab the
/// menu was opened for. GUI thread.
class BrowserShareActivities {
public:
    /// `settings` must outlive this.
    BrowserShareActivities(DatabasePtr database, Settings& settings, std::shared_ptr<Analytics> analytics);
    BrowserShareActivities(const BrowserShareActivities&) = delete;
    BrowserShareActivities& operator=(const BrowserShareActivities&) = delete;

    void perform(const ShareActivity& activity, const ShareSheet& sheet, WebView* tab) const;

    /// The site switch of `tab`, through a weak handle: it does nothing once the tab is
    /// gone. Empty for no tab.
    [[nodiscard]] static ShareActivities::SwitchSite switchSiteFor(WebView* tab);

private:
    BookmarkEntryStore m_bookmarks;
    std::shared_ptr<Analytics> m_analytics;
    ShareActivities m_activities;
};

} // namespace vorn::shell
