#pragma once

#include "core/browser/BookmarkEntry.h"
#include "core/browser/PageEntryTable.h"
#include "core/foundation/Observable.h"
#include "core/foundation/Queue.h"
#include "core/store/Database.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn {

/// The stored bookmarks. Any thread: reads run on the calling thread, each write is one
/// transaction through the database's writer that tells the bookmark observers. Lists
/// are newest first (date descending; the record stored last first among equal dates).
/// A database failure ends the process (see Database.h).
class BookmarkEntryStore {
public:
    explicit BookmarkEntryStore(DatabasePtr database = Database::shared());

    /// Adds `entry` (a record with its id already stored is replaced).
    void add(const BookmarkEntry& entry) const;
    [[nodiscard]] std::int64_t count() const;
    [[nodiscard]] std::vector<BookmarkEntry> allNewestFirst() const;
    /// All records newest first, at once and after every change, on `queue` (see ObservedQuery.h).
    [[nodiscard]] Observable<std::vector<BookmarkEntry>> observeAllNewestFirst(QueuePtr queue) const;
    /// Deletes the record with this id; false when there is none.
    bool remove(std::string_view id) const;
    /// In one write, replaces the record with this id by a new one: a new UUID id, the
    /// old URL, `title` (also empty) and the date now; the new record, or none (and
    /// nothing written) when no record has this id.
    std::optional<BookmarkEntry> rename(std::string_view id, std::string_view title) const;
    /// The address-bar suggestions: records whose title or URL contains `text` ignoring
    /// case (any script; "%" and "_" are plain characters), newest first, at most `limit`.
    [[nodiscard]] std::vector<BookmarkEntry> matching(std::string_view text, std::int64_t limit = 3) const;

private:
    PageEntryTable<BookmarkEntry> m_table;
};

} // namespace vorn
