/*
 * Clears the shared profile first, which needs no browser screen, and then reduces an open browser
 * to one tab on its start page.
 */
#include "shell/browser/BrowserDataClearing.h"

#include "core/foundation/Settings.h"
#include "core/foundation/Url.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/WebView.h"

#include <QUrl>

namespace vorn::shell {

void clearBrowserData(BrowserProfile& profile, BrowserViewController* browser, const Settings& settings) {
    profile.clearHttpCache();
    profile.clearAllCookies();
    profile.clearAllVisitedLinks();
    profile.clearSiteDataAtNextStart();
    if (!browser) {
        return;
    }
    // The other tabs close before the current one is looked up, so the page loaded below goes into
    // the tab that remains.
    browser->closeOtherTabs();
    WebView* current = browser->currentWebView();
    if (!current) {
        return;
    }
    // The search engine's page stands in only when no homepage is stored, not when the stored one
    // fails to parse.
    const std::string startPage = settings.string(SettingsKey::homepageURL).value_or(browser->searchEngineHomeURL());
    if (const auto url = Url::parse(startPage)) {
        current->load(QUrl(QString::fromStdString(url->absoluteString())));
    }
}

} // namespace vorn::shell
