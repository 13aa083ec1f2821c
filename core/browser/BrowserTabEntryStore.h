#pragma once

#include "core/browser/BrowserTabEntry.h"
#include "core/store/Database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// The stored tab set. Any thread (the browser writes it from its background serial
/// queue): reads run on the calling thread, each write is one transaction through the
/// database's writer. A database failure ends the process (see Database.h).
class BrowserTabEntryStore {
public:
    explicit BrowserTabEntryStore(DatabasePtr database = Database::shared());

    /// Replaces every stored tab by `tabs` in one transaction, so the stored set is never
    /// seen (or left, after a crash) empty in between. Of two tabs with one id the last is kept.
    void replaceAll(const std::vector<BrowserTabEntry>& tabs) const;
    /// Sets the stored URL of the tab with this id (none stores an absent URL); false,
    /// and nothing written, when no tab has this id.
    bool updateUrl(std::string_view id, const std::optional<std::string>& lastVisitedUrl) const;
    /// Every stored tab, in no particular order. Ids are returned as stored; the restore
    /// skips those that are no UUID text.
    [[nodiscard]] std::vector<BrowserTabEntry> all() const;

private:
    DatabasePtr m_database;
};

} // namespace vorn
