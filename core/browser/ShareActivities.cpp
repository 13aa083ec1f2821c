/*
 * Describes the share menu's page activities and runs the chosen one. The lookup depends on the
 * kind alone, while running an activity first parses the page URL and then branches on the kind.
 * Bookmark and homepage activities need a parsed URL; they change the stored data first and then
 * send an analytics event. The site switches ignore the URL and go through the caller's callback.
 */
#include "core/browser/ShareActivities.h"

#include "core/foundation/Localized.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"
#include "core/foundation/Uuid.h"

namespace vorn {

ShareActivities::ShareActivities(Dependencies dependencies) : m_dependencies(dependencies) {}

ShareActivityDescription ShareActivities::describe(ShareActivityKind kind) {
    switch (kind) {
    case ShareActivityKind::addBookmark:
        return {kind, "Add bookmark", Localized::addBookmark(), "book"};
    case ShareActivityKind::setHomepage:
        return {kind, "Set homepage", Localized::setHomepage(), "house"};
    case ShareActivityKind::removeHomepage:
        return {kind, "Remove homepage", Localized::removeHomepage(), "pip.remove"};
    case ShareActivityKind::switchToDesktopSite:
        return {kind, "Switch to Desktop", Localized::requestDesktopSite(), "desktopcomputer"};
    case ShareActivityKind::switchToMobileSite:
        return {kind, "Switch to Mobile", Localized::requestMobileSite(), "iphone.homebutton"};
    }
    // Reached only by a value outside the enumerators, since each listed kind returns above.
    return {kind, "", "", ""};
}

void ShareActivities::perform(ShareActivityKind kind, const std::optional<std::string>& url,
                              const std::string& bookmarkTitle, const SwitchSite& switchSite) const {
    // A missing URL and one that does not parse both leave this empty, so one check per activity
    // covers both.
    const auto parsed = url ? Url::parse(*url) : std::nullopt;
    switch (kind) {
    case ShareActivityKind::addBookmark:
        if (parsed) {
            BookmarkEntry bookmark;
            bookmark.id = makeUuidString();
            bookmark.url = parsed->absoluteString();
            bookmark.title = bookmarkTitle;
            m_dependencies.bookmarks.add(bookmark);
            m_dependencies.analytics.track("Added Bookmark");
        }
        return;
    case ShareActivityKind::setHomepage:
        if (parsed) {
            m_dependencies.settings.set(SettingsKey::homepageURL, parsed->absoluteString());
            const auto host = baseDomain(*parsed);
            // A URL that yields no base domain, or an empty one, is reported as "unknown".
            m_dependencies.analytics.track("Homepage Set",
                                           {{"host", host && !host->empty() ? *host : std::string("unknown")}});
        }
        return;
    case ShareActivityKind::removeHomepage:
        // The removal does not use the URL, yet without one that parses the homepage stays set.
        if (parsed) {
            m_dependencies.settings.remove(SettingsKey::homepageURL);
            m_dependencies.analytics.track("Homepage Remove");
        }
        return;
    case ShareActivityKind::switchToDesktopSite:
    case ShareActivityKind::switchToMobileSite:
        // Calling an empty std::function throws, hence the check. The comparison passes true for
        // the desktop kind and false for the mobile one.
        if (switchSite) {
            switchSite(kind == ShareActivityKind::switchToDesktopSite);
        }
        return;
    }
}

} // namespace vorn
