/*
 * Forwards each history call to one PageEntryTable, which does the reading, writing and observing.
 */
#include "core/browser/HistoryEntryStore.h"

namespace vorn {

// The table takes over the database handle, and its name and record kind are fixed here. The store
// has no other member, so the writing methods can be const.
HistoryEntryStore::HistoryEntryStore(DatabasePtr database)
    : m_table(std::move(database), "HistoryEntry", RecordKind::historyEntry) {}

void HistoryEntryStore::add(const HistoryEntry& entry) const {
    m_table.add(entry);
}

std::int64_t HistoryEntryStore::count() const {
    return m_table.count();
}

std::vector<HistoryEntry> HistoryEntryStore::allNewestFirst() const {
    return m_table.allNewestFirst();
}

// The queue handle is moved on, since this call has no further use for it.
Observable<std::vector<HistoryEntry>> HistoryEntryStore::observeAllNewestFirst(QueuePtr queue) const {
    return m_table.observeAllNewestFirst(std::move(queue));
}

std::vector<HistoryEntry> HistoryEntryStore::between(RecordDate start, RecordDate end) const {
    return m_table.between(start, end);
}

bool HistoryEntryStore::remove(std::string_view id) const {
    return m_table.remove(id);
}

void HistoryEntryStore::removeAll() const {
    m_table.removeAll();
}

std::vector<HistoryEntry> HistoryEntryStore::matching(std::string_view text, std::int64_t limit) const {
    return m_table.matching(text, limit);
}

} // namespace vorn
