#pragma once

#include "core/browser/BookmarkEntryStore.h"
#include "core/browser/ShareSheet.h"
#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"

#include <functional>
#include <optional>
#include <string>

namespace vorn {

/// How an activity presents itself in the share menu.
struct ShareActivityDescription {
    ShareActivityKind kind;
    /// The activity's type ("Add bookmark"), as other code names it.
    std::string activityType;
    /// The menu text.
    std::string title;
    /// The icon's name in resources/icons.
    std::string icon;
};

/// What the share menu's page activities do. Main queue.
class ShareActivities {
public:
    struct Dependencies {
        const BookmarkEntryStore& bookmarks;
        Settings& settings;
        Analytics& analytics;
    };

    /// Switches the tab the menu was opened for between its desktop (true) and mobile
    /// site: its mode, its user agent, then a reload. Empty once that tab is gone.
    using SwitchSite = std::function<void(bool desktop)>;

    explicit ShareActivities(Dependencies dependencies);

    [[nodiscard]] static ShareActivityDescription describe(ShareActivityKind kind);

    /// Runs `kind` for the page at `url` (the one shared item), whose bookmark would be
    /// titled `bookmarkTitle`. Without a URL the bookmark and homepage activities do
    /// nothing and send nothing; without `switchSite` the site switches do nothing.
    void perform(ShareActivityKind kind, const std::optional<std::string>& url, const std::string& bookmarkTitle,
                 const SwitchSite& switchSite) const;

private:
    Dependencies m_dependencies;
};

} // namespace vorn
