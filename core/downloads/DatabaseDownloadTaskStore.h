#pragma once

#include "core/downloads/DownloadEntryStore.h"
#include "core/downloads/DownloadTaskStore.h"

namespace vorn {

/// The downloads' records in the object database: what the application and the
/// headless tools install as `DownloadTaskStore::shared()`. A deletion removes only the
/// record made by the download that asks (its creation token), so a late deletion for a
/// cancelled download never takes the record of a new download with the same id.
///
/// Any thread (the engine saves on each download's serial queue and restores on the
/// main queue). A database failure ends the process (see Database.h).
class DatabaseDownloadTaskStore final : public DownloadTaskStore {
public:
    explicit DatabaseDownloadTaskStore(DatabasePtr database = Database::shared());

    void save(const DownloadEntry& entry) override;
    void deleteEntry(std::int64_t id, const std::string& creationToken) override;
    /// In one transaction.
    void saveAll(const std::vector<DownloadEntry>& entries) override;
    /// In one transaction.
    void deleteEntries(const std::vector<std::pair<std::int64_t, std::string>>& records) override;
    std::vector<DownloadEntry> loadAll() override;
    /// Marks the database file as excluded from backup.
    void restoreFinished() override;

private:
    DownloadEntryStore m_entries;
};

} // namespace vorn
