/*
 * Binds the share menu's page activities to the bookmark records, settings and analytics, and
 * passes each chosen one on together with a switch for its tab.
 */
#include "shell/browser/BrowserShareActivities.h"

#include "core/services/Analytics.h"
#include "shell/browser/WebView.h"

#include <QPointer>

namespace vorn::shell {

// `m_activities` is built from the two members before it, so their declaration order matters. Null
// analytics are replaced by the shared instance before being dereferenced.
BrowserShareActivities::BrowserShareActivities(DatabasePtr database, Settings& settings,
                                               std::shared_ptr<Analytics> analytics)
    : m_bookmarks(std::move(database)), m_analytics(analytics ? std::move(analytics) : Analytics::shared()),
      m_activities({.bookmarks = m_bookmarks, .settings = settings, .analytics = *m_analytics}) {}

void BrowserShareActivities::perform(const ShareActivity& activity, const ShareSheet& sheet, WebView* tab) const {
    m_activities.perform(activity.kind, sheet.url, sheet.bookmarkTitle, switchSiteFor(tab));
}

ShareActivities::SwitchSite BrowserShareActivities::switchSiteFor(WebView* tab) {
    if (!tab) {
        return {};
    }
    // The switch may be called after the tab has closed, hence the `QPointer`.
    return [target = QPointer<WebView>(tab)](bool desktop) {
        if (target) {
            target->setIsDesktopMode(desktop);
        }
    };
}

} // namespace vorn::shell
