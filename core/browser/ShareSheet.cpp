/*
 * Builds the content of the share menu from the page's URL, its title and two state flags. The URL
 * has to parse before anything is built; the flags then pick one activity from each pair of
 * opposites, so a sheet holds three activities.
 */
#include "core/browser/ShareSheet.h"

#include "core/foundation/Localized.h"
#include "core/foundation/Url.h"

namespace vorn {

std::optional<ShareSheet> ShareSheet::make(const std::optional<std::string>& url, const std::string& title,
                                           bool homepageSet, bool desktopMode) {
    const auto parsed = url ? Url::parse(*url) : std::nullopt;
    if (!parsed) {
        return std::nullopt;
    }
    ShareSheet sheet;
    // The text comes from the parsed URL, not from the string passed in.
    sheet.url = parsed->absoluteString();
    sheet.bookmarkTitle = title.empty() ? Localized::noTitle() : title;
    sheet.activities.push_back({.kind = ShareActivityKind::addBookmark, .title = Localized::addBookmark()});
    // With a homepage set and the mobile site showing, the list becomes add bookmark, remove
    // homepage, desktop site.
    sheet.activities.push_back(
        homepageSet ? ShareActivity{.kind = ShareActivityKind::removeHomepage, .title = Localized::removeHomepage()}
                    : ShareActivity{.kind = ShareActivityKind::setHomepage, .title = Localized::setHomepage()});
    sheet.activities.push_back(
        desktopMode
            ? ShareActivity{.kind = ShareActivityKind::switchToMobileSite, .title = Localized::requestMobileSite()}
            : ShareActivity{.kind = ShareActivityKind::switchToDesktopSite, .title = Localized::requestDesktopSite()});
    return sheet;
}

} // namespace vorn
