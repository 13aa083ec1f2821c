/*
 * Keeps the stored bookmarks by forwarding to a table helper that does the querying and ordering.
 * Renaming is put together here from the helper's steps that take an open connection, so they
 * share one database write.
 */
#include "core/browser/BookmarkEntryStore.h"

#include "core/foundation/Uuid.h"

namespace vorn {

BookmarkEntryStore::BookmarkEntryStore(DatabasePtr database)
    : m_table(std::move(database), "BookmarkEntry", RecordKind::bookmarkEntry) {}

void BookmarkEntryStore::add(const BookmarkEntry& entry) const {
    m_table.add(entry);
}

std::int64_t BookmarkEntryStore::count() const {
    return m_table.count();
}

std::vector<BookmarkEntry> BookmarkEntryStore::allNewestFirst() const {
    return m_table.allNewestFirst();
}

Observable<std::vector<BookmarkEntry>> BookmarkEntryStore::observeAllNewestFirst(QueuePtr queue) const {
    return m_table.observeAllNewestFirst(std::move(queue));
}

bool BookmarkEntryStore::remove(std::string_view id) const {
    return m_table.remove(id);
}

std::optional<BookmarkEntry> BookmarkEntryStore::rename(std::string_view id, std::string_view title) const {
    return m_table.database()->write(m_table.kind(), [&](Connection& connection) -> std::optional<BookmarkEntry> {
        // The record is read before it is removed because the new one takes its URL; an unknown id
        // ends the write here with nothing changed.
        auto old = m_table.findIn(connection, id);
        if (!old) {
            return std::nullopt;
        }
        m_table.removeIn(connection, id);
        // The date comes from the member's initialiser, so the renamed bookmark moves to the front
        // of the newest-first lists.
        BookmarkEntry renamed;
        renamed.id = makeUuidString();
        renamed.url = old->url;
        renamed.title = std::string(title);
        m_table.insert(connection, renamed);
        return renamed;
    });
}

std::vector<BookmarkEntry> BookmarkEntryStore::matching(std::string_view text, std::int64_t limit) const {
    return m_table.matching(text, limit);
}

} // namespace vorn
