#pragma once

#include "core/foundation/Queue.h"

#include <optional>
#include <string>

namespace vorn::shell {

class WebView;

/// What a browser tab asks of the browser screen that owns it. The browser screen
/// implements it and gives itself to each tab with `WebView::setParentViewController`;
/// it clears that (or deletes the tab) before it goes, so a tab never calls a host that
/// is gone. GUI thread, except where a member says otherwise.
class BrowserTabHost {
public:
    virtual ~BrowserTabHost() = default;

    /// Opens a new tab (it loads its start page) and returns its UUID text.
    virtual std::string newTab() = 0;
    /// Shows the tab `id`.
    virtual void selectTab(const std::string& id, bool animated) = 0;
    /// The open tab `id`, or none.
    [[nodiscard]] virtual WebView* webView(const std::string& id) = 0;
    /// Tells the user that a pop-up window was blocked.
    virtual void showPopupBlockedBanner() = 0;
    /// Shows the bottom bar again (the tab's URL changed).
    virtual void showBottomBar() = 0;
    /// The start page when the setting "homepageURL" is absent.
    [[nodiscard]] virtual std::string searchEngineHomeURL() = 0;
    /// The user agent the engine reported when the browser screen loaded; none before.
    [[nodiscard]] virtual std::optional<std::string> capturedUserAgent() = 0;

    /// The serial queue on which tab records are written.
    [[nodiscard]] virtual QueuePtr serialScheduler() = 0;
    /// Stores the tab's current URL in its record. Runs on `serialScheduler()`.
    virtual void updateTabEntryUrl(const std::string& id, const std::optional<std::string>& url) = 0;
};

} // namespace vorn::shell
