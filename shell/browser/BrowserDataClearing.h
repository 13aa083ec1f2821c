#pragma once

namespace vorn {
class Settings;
}

namespace vorn::shell {

class BrowserProfile;
class BrowserViewController;

/// What "clear browser history and cache" does to the browser itself, after the history
/// records and the tabs' images are gone: the web profile's HTTP cache, cookies and
/// visited links are cleared (what pages stored for themselves at the next start), every
/// tab but the current one closes, and the current tab loads the homepage ("homepageURL"), else the search engine's
/// start page. A start page that is no valid URL, or no browser screen, loads nothing; the profile is cleared all the
/// same. GUI thread.
void clearBrowserData(BrowserProfile& profile, BrowserViewController* browser, const Settings& settings);

} // namespace vorn::shell
