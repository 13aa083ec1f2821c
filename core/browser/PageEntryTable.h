#pragma once

#include "core/foundation/Observable.h"
#include "core/foundation/Queue.h"
#include "core/store/Connection.h"
#include "core/store/Database.h"
#include "core/store/ObservedQuery.h"
#include "core/store/RecordDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// The queries that bookmarks and history share: both are tables of (id, url, title,
/// date) with the id as primary key, listed newest first. `Entry` is `BookmarkEntry` or
/// `HistoryEntry`. Used by their stores only; any thread (see Database.h).
///
/// Newest first is the stored date descending; among equal dates the record stored last
/// comes first.
template <typename Entry> class PageEntryTable {
public:
    PageEntryTable(DatabasePtr database, std::string table, RecordKind kind)
        : m_database(std::move(database)), m_table(std::move(table)), m_kind(kind) {}

    [[nodiscard]] const DatabasePtr& database() const { return m_database; }
    [[nodiscard]] RecordKind kind() const { return m_kind; }

    void add(const Entry& entry) const {
        m_database->write(m_kind, [&](Connection& connection) { insert(connection, entry); });
    }

    [[nodiscard]] std::int64_t count() const {
        return m_database->read([&](Connection& connection) {
            auto statement = connection.prepare("SELECT count(*) FROM " + m_table);
            return statement.next() ? statement.columnInt64(0) : 0;
        });
    }

    [[nodiscard]] std::vector<Entry> allNewestFirst() const {
        return m_database->read([&](Connection& connection) { return selectAll(connection, m_table); });
    }

    [[nodiscard]] Observable<std::vector<Entry>> observeAllNewestFirst(QueuePtr queue) const {
        // The query holds the table's name only: the database keeps it while observed.
        return observeQuery<std::vector<Entry>>(
            m_database, m_kind, std::move(queue),
            [table = m_table](Connection& connection) { return selectAll(connection, table); });
    }

    /// Records whose title or URL contains `text` ignoring case, newest first, at most `limit`.
    [[nodiscard]] std::vector<Entry> matching(std::string_view text, std::int64_t limit) const {
        return m_database->read([&](Connection& connection) {
            auto statement = connection.prepare(
                select(m_table) + " WHERE contains_ci(title, ?1) OR contains_ci(url, ?1)" + NEWEST_FIRST + " LIMIT ?2");
            statement.bind(1, text).bind(2, limit);
            return readAll(statement);
        });
    }

    /// Records with `start <= date < end`, newest first.
    [[nodiscard]] std::vector<Entry> between(RecordDate start, RecordDate end) const {
        return m_database->read([&](Connection& connection) {
            auto statement = connection.prepare(select(m_table) + " WHERE date >= ?1 AND date < ?2" + NEWEST_FIRST);
            statement.bind(1, storedValue(start)).bind(2, storedValue(end));
            return readAll(statement);
        });
    }

    /// Deletes the record with this id; false when there is none.
    bool remove(std::string_view id) const {
        return m_database->write(m_kind, [&](Connection& connection) { return removeIn(connection, id); });
    }

    void removeAll() const {
        m_database->write(m_kind, [&](Connection& connection) { connection.execute("DELETE FROM " + m_table); });
    }

    // The parts of a write, for a store that makes one write of several steps.
    [[nodiscard]] std::optional<Entry> findIn(Connection& connection, std::string_view id) const {
        auto statement = connection.prepare(select(m_table) + " WHERE id = ?1 LIMIT 1");
        statement.bind(1, id);
        auto found = readAll(statement);
        return found.empty() ? std::nullopt : std::optional<Entry>(std::move(found.front()));
    }
    bool removeIn(Connection& connection, std::string_view id) const {
        auto statement = connection.prepare("DELETE FROM " + m_table + " WHERE id = ?1");
        statement.bind(1, id);
        statement.run();
        return connection.changes() > 0;
    }
    void insert(Connection& connection, const Entry& entry) const {
        // No two records share an id: a record added again under its id replaces it.
        auto statement =
            connection.prepare("INSERT OR REPLACE INTO " + m_table + " (id, url, title, date) VALUES (?1, ?2, ?3, ?4)");
        statement.bind(1, entry.id).bind(2, entry.url).bind(3, entry.title).bind(4, storedValue(entry.date));
        statement.run();
    }

private:
    static constexpr const char* NEWEST_FIRST = " ORDER BY date DESC, rowid DESC";

    static std::string select(const std::string& table) { return "SELECT id, url, title, date FROM " + table; }

    static std::vector<Entry> selectAll(Connection& connection, const std::string& table) {
        auto statement = connection.prepare(select(table) + NEWEST_FIRST);
        return readAll(statement);
    }

    // A stored value of another type reads as the field's default; a date that is no
    // number reads as 1970-01-01.
    static std::vector<Entry> readAll(Statement& statement) {
        std::vector<Entry> entries;
        while (statement.next()) {
            Entry entry;
            entry.id = statement.textOr(0, "");
            entry.url = statement.textOr(1, "");
            entry.title = statement.textOr(2, "");
            entry.date = recordDateFromStored(statement.integerOr(3, 0));
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    DatabasePtr m_database;
    std::string m_table;
    RecordKind m_kind;
};

} // namespace vorn
