#pragma once

#include "core/browser/HistoryEntry.h"
#include "core/browser/PageEntryTable.h"
#include "core/foundation/Observable.h"
#include "core/foundation/Queue.h"
#include "core/store/Database.h"
#include "core/store/RecordDate.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn {

/// The stored history of visited pages. Any thread: reads run on the calling thread,
/// each write is one transaction through the database's writer that tells the history
/// observers. Lists are newest first (date descending; the record stored last first
/// among equal dates). A database failure ends the process (see Database.h).
class HistoryEntryStore {
public:
    explicit HistoryEntryStore(DatabasePtr database = Database::shared());

    /// Records a visit (a record with its id already stored is replaced).
    void add(const HistoryEntry& entry) const;
    [[nodiscard]] std::int64_t count() const;
    [[nodiscard]] std::vector<HistoryEntry> allNewestFirst() const;
    /// All records newest first, at once and after every change, on `queue` (see ObservedQuery.h).
    [[nodiscard]] Observable<std::vector<HistoryEntry>> observeAllNewestFirst(QueuePtr queue) const;
    /// One day's section: the records with `start <= date < end`, newest first.
    [[nodiscard]] std::vector<HistoryEntry> between(RecordDate start, RecordDate end) const;
    /// Deletes the record with this id; false when there is none.
    bool remove(std::string_view id) const;
    /// Deletes every record (clearing history).
    void removeAll() const;
    /// The address-bar suggestions: records whose title or URL contains `text` ignoring
    /// case (any script; "%" and "_" are plain characters), newest first, at most `limit`.
    [[nodiscard]] std::vector<HistoryEntry> matching(std::string_view text, std::int64_t limit = 3) const;

private:
    PageEntryTable<HistoryEntry> m_table;
};

} // namespace vorn
