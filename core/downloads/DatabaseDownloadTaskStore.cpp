/*
 * Passes each operation on the download records straight to an entry store built on the given
 * database, adding no caching or checks of its own.
 */
#include "core/downloads/DatabaseDownloadTaskStore.h"

namespace vorn {

DatabaseDownloadTaskStore::DatabaseDownloadTaskStore(DatabasePtr database) : m_entries(std::move(database)) {}

void DatabaseDownloadTaskStore::save(const DownloadEntry& entry) {
    m_entries.save(entry);
}

void DatabaseDownloadTaskStore::deleteEntry(std::int64_t id, const std::string& creationToken) {
    m_entries.remove(id, creationToken);
}

void DatabaseDownloadTaskStore::saveAll(const std::vector<DownloadEntry>& entries) {
    m_entries.saveAll(entries);
}

// The cast discards the result of removeAll, so callers learn nothing about the outcome from here.
void DatabaseDownloadTaskStore::deleteEntries(const std::vector<std::pair<std::int64_t, std::string>>& records) {
    (void)m_entries.removeAll(records);
}

std::vector<DownloadEntry> DatabaseDownloadTaskStore::loadAll() {
    return m_entries.all();
}

// Acts on the database as a whole, not on single entries.
void DatabaseDownloadTaskStore::restoreFinished() {
    m_entries.database()->excludeFromBackup();
}

} // namespace vorn
