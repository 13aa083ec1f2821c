#pragma once

#include "core/downloads/DownloadEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

/// Where downloads keep their records. The engine hands over `DownloadEntry` values
/// copied on the main queue and calls `save` and `deleteEntry` on the download's own
/// serial queue (in the order the download asked), `loadAll` on the main queue at
/// start-up, then `restoreFinished`. The default store keeps nothing.
class DownloadTaskStore {
public:
    virtual ~DownloadTaskStore() = default;

    /// Writes the record of `entry.id`, creating it when there is none.
    virtual void save(const DownloadEntry& entry) = 0;
    /// Deletes the record of `id` made by the download `creationToken`; nothing when
    /// there is none.
    virtual void deleteEntry(std::int64_t id, const std::string& creationToken) = 0;
    /// Writes each of `entries`, in one step where the store can (the default saves each).
    virtual void saveAll(const std::vector<DownloadEntry>& entries);
    /// Deletes each record named by id and creation token, in one step where the store can
    /// (the default deletes each).
    virtual void deleteEntries(const std::vector<std::pair<std::int64_t, std::string>>& records);
    /// Every stored record, in the store's order.
    virtual std::vector<DownloadEntry> loadAll() = 0;
    /// Called once the restore has read every record (the database file may now be
    /// excluded from backup). Nothing by default.
    virtual void restoreFinished() {}

    /// The installed store; until one is installed, one that keeps nothing.
    [[nodiscard]] static std::shared_ptr<DownloadTaskStore> shared();
    static void install(std::shared_ptr<DownloadTaskStore> store);
};

} // namespace vorn
