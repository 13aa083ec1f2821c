#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// The page activities the share menu offers after copying the URL.
enum class ShareActivityKind { addBookmark, setHomepage, removeHomepage, switchToDesktopSite, switchToMobileSite };

struct ShareActivity {
    ShareActivityKind kind = ShareActivityKind::addBookmark;
    /// The menu text.
    std::string title;

    bool operator==(const ShareActivity&) const = default;
};

/// What the share button offers for the shown page. A plain value; any thread.
struct ShareSheet {
    /// The page's absolute URL, the one item shared.
    std::string url;
    /// The default title of a new bookmark: the page's title, or "No title".
    std::string bookmarkTitle;
    /// In order: add a bookmark; remove the homepage when one is set, else set it; the
    /// mobile site in desktop mode, else the desktop site.
    std::vector<ShareActivity> activities;

    /// The sheet for the page at `url` (none without a URL that parses) titled `title`.
    [[nodiscard]] static std::optional<ShareSheet> make(const std::optional<std::string>& url, const std::string& title,
                                                        bool homepageSet, bool desktopMode);
};

} // namespace vorn
