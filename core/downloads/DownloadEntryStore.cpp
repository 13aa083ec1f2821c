/*
 * Keeps downloads as rows of two tables, one for the downloads and one for their parts, which
 * point to their download by its row id and not by its id. A read turns the selected rows into
 * entries and then attaches the parts in a second query. A write does its deletes, updates and
 * inserts inside one database write and notes there what changed, for the observers. Columns and
 * parameters are addressed by number, so the SQL texts and the helpers that read or bind them have
 * to change together.
 */
#include "core/downloads/DownloadEntryStore.h"

#include "core/store/Connection.h"
#include "core/store/ObservedQuery.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

namespace vorn {
namespace {

constexpr std::int64_t MOST_CHUNKS = 12;

// readEntry takes these columns by position, with rowId as column 0 and id as column 1. A column
// added in the middle shifts the numbers of those after it.
constexpr const char* ENTRY_COLUMNS = "rowId, id, url, referer, userAgent, savePath, filename, chunks, backgroundOnly, "
                                      "statusInternal, contentLength, creationToken, etag, lastModified";
// readRequest takes these by position from column 1 on; attachRequests uses column 0 to find the
// owner.
constexpr const char* REQUEST_COLUMNS =
    "downloadRowId, progress, bytesWritten, bytesOnDisk, requestId, subChunkIndex, sessionTypeInternal";
// Records written by hand may lack a token (NULL); they count as "".
constexpr const char* MATCHES_ID_AND_TOKEN = "id = ?1 AND coalesce(creationToken, '') = ?2";

// An entry together with its row id, which is needed only until its parts are attached.
struct StoredEntry {
    std::int64_t rowId = 0;
    DownloadEntry entry;
};

std::int64_t notNegative(std::int64_t value) {
    return std::max<std::int64_t>(value, 0);
}

DownloadEntry readEntry(const Statement& row) {
    const DownloadEntry defaults;
    DownloadEntry entry;
    entry.id = row.integerOr(1, defaults.id);
    entry.url = row.textOr(2, "");
    entry.referer = row.optionalText(3);
    entry.userAgent = row.optionalText(4);
    entry.savePath = row.textOr(5, "");
    entry.filename = row.textOr(6, "");
    entry.chunks = row.integerOr(7, defaults.chunks);
    // The count is replaced and not clamped: a stored 40 reads as 1, not as 12.
    if (entry.chunks < 1 || entry.chunks > MOST_CHUNKS) {
        entry.chunks = defaults.chunks;
    }
    entry.backgroundOnly = row.integerOr(8, 0) != 0;
    entry.statusInternal = row.integerOr(9, defaults.statusInternal);
    entry.contentLength = row.optionalInteger(10);
    if (entry.contentLength && *entry.contentLength < 0) {
        entry.contentLength.reset();
    }
    entry.creationToken = row.textOr(11, "");
    entry.etag = row.optionalText(12);
    entry.lastModified = row.optionalText(13);
    return entry;
}

// Reads the request columns that follow the download's row id (column 0).
RequestEntry readRequest(const Statement& row) {
    const RequestEntry defaults;
    RequestEntry request;
    const double progress = row.realOr(1, defaults.progress);
    // NaN has to be caught before the clamp, which would let it through because comparisons with
    // NaN are false. An infinite value reads as 0 too, while a finite 1.7 becomes 1 and -0.2
    // becomes 0.
    request.progress = std::isfinite(progress) ? static_cast<float>(std::clamp(progress, 0.0, 1.0)) : 0.0F;
    request.bytesWritten = notNegative(row.integerOr(2, 0));
    request.bytesOnDisk = notNegative(row.integerOr(3, 0));
    request.requestId = notNegative(row.integerOr(4, 0));
    request.subChunkIndex = notNegative(row.integerOr(5, 0));
    request.sessionTypeInternal = row.integerOr(6, defaults.sessionTypeInternal);
    return request;
}

// The statement must select ENTRY_COLUMNS, since both the row id and the entry are read by
// position.
std::vector<StoredEntry> readEntries(Statement& statement) {
    std::vector<StoredEntry> entries;
    while (statement.next()) {
        entries.push_back({statement.integerOr(0, 0), readEntry(statement)});
    }
    return entries;
}

// Fills in the part records, in part order. Parts whose download row is gone are ignored.
void attachRequests(Connection& connection, std::vector<StoredEntry>& entries) {
    if (entries.empty()) {
        return;
    }
    // The map points into the elements of entries, so the vector must not grow or shrink while the
    // map is in use.
    std::unordered_map<std::int64_t, DownloadEntry*> byRowId;
    for (auto& stored : entries) {
        byRowId.emplace(stored.rowId, &stored.entry);
    }
    // Parts are appended as they are read, so sorting by position is what restores the part order
    // of the saved entry.
    const std::string order = " ORDER BY downloadRowId, position";
    // For one download only its own parts are selected. For several, a single pass over the whole
    // part table replaces a query per download, and the map finds the owner of each row.
    auto statement = entries.size() == 1
                         ? connection.prepare(std::string("SELECT ") + REQUEST_COLUMNS +
                                              " FROM RequestEntry WHERE downloadRowId = ?1" + order)
                         : connection.prepare(std::string("SELECT ") + REQUEST_COLUMNS + " FROM RequestEntry" + order);
    if (entries.size() == 1) {
        statement.bind(1, entries.front().rowId);
    }
    while (statement.next()) {
        const auto owner = byRowId.find(statement.integerOr(0, 0));
        if (owner != byRowId.end()) {
            owner->second->requests.push_back(readRequest(statement));
        }
    }
}

std::vector<DownloadEntry> withoutRowIds(std::vector<StoredEntry> entries) {
    std::vector<DownloadEntry> result;
    result.reserve(entries.size());
    for (auto& stored : entries) {
        result.push_back(std::move(stored.entry));
    }
    return result;
}

// The order clause becomes part of the SQL text as it stands, so pass only fixed text here; the
// callers use literals.
std::vector<DownloadEntry> selectAll(Connection& connection, const char* order) {
    auto statement =
        connection.prepare(std::string("SELECT ") + ENTRY_COLUMNS + " FROM DownloadEntry ORDER BY " + order);
    auto entries = readEntries(statement);
    attachRequests(connection, entries);
    return withoutRowIds(std::move(entries));
}

// Binds parameters 1 to 13, which have the same meaning in the update and the insert of saveEntry.
// The update binds its row id as 14 on top of these.
void bindEntry(Statement& statement, const DownloadEntry& entry) {
    statement.bind(1, entry.id)
        .bind(2, entry.url)
        .bind(3, entry.referer)
        .bind(4, entry.userAgent)
        .bind(5, entry.savePath)
        .bind(6, entry.filename)
        .bind(7, entry.chunks)
        .bind(8, entry.backgroundOnly ? 1 : 0)
        .bind(9, entry.statusInternal)
        .bind(10, entry.contentLength)
        .bind(11, entry.creationToken)
        .bind(12, entry.etag)
        .bind(13, entry.lastModified);
}

// Deletes the download records that match `condition` with their part records; `bind`
// binds the condition's arguments to each statement. The number of download records deleted.
template <typename Bind>
std::int64_t deleteWithRequests(Connection& connection, const std::string& condition, Bind bind) {
    // The parts go first, because the subquery finds them through the download rows. With those
    // rows already deleted it would match nothing and the parts would stay behind.
    auto requests = connection.prepare(
        "DELETE FROM RequestEntry WHERE downloadRowId IN (SELECT rowId FROM DownloadEntry WHERE " + condition + ")");
    // Called once for each statement, so it must not use up what it binds. The condition has the
    // same parameter numbers in both.
    bind(requests);
    requests.run();
    auto entries = connection.prepare("DELETE FROM DownloadEntry WHERE " + condition);
    bind(entries);
    entries.run();
    // Read directly after the second delete, so that it counts download rows and not part rows.
    return connection.changes();
}

// Writes `entry` whole inside the write that `connection` belongs to (see `save`).
void saveEntry(Connection& connection, const DownloadEntry& entry) {
    // If several rows share the id and the token, the oldest is kept and the others are removed
    // below with the stale ones.
    auto find = connection.prepare(std::string("SELECT rowId FROM DownloadEntry WHERE ") + MATCHES_ID_AND_TOKEN +
                                   " ORDER BY rowId LIMIT 1");
    find.bind(1, entry.id).bind(2, entry.creationToken);
    std::optional<std::int64_t> rowId;
    if (find.next()) {
        rowId = find.columnInt64(0);
    }

    // An update keeps the row id, so the record keeps its place in the order that all() returns.
    if (rowId) {
        auto update = connection.prepare("UPDATE DownloadEntry SET id = ?1, url = ?2, referer = ?3, userAgent = ?4, "
                                         "savePath = ?5, filename = ?6, chunks = ?7, backgroundOnly = ?8, "
                                         "statusInternal = ?9, contentLength = ?10, creationToken = ?11, etag = ?12, "
                                         "lastModified = ?13 WHERE rowId = ?14");
        bindEntry(update, entry);
        update.bind(14, *rowId);
        update.run();
        connection.noteChange(RecordKind::downloadEntry, entry.id, RecordChange::updated);
    } else {
        auto insert = connection.prepare("INSERT INTO DownloadEntry (id, url, referer, userAgent, savePath, "
                                         "filename, chunks, backgroundOnly, statusInternal, contentLength, "
                                         "creationToken, etag, lastModified) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
        bindEntry(insert, entry);
        insert.run();
        // Fetched before the parts are inserted, since those inserts would replace the last row
        // id.
        rowId = connection.lastInsertRowId();
        connection.noteChange(RecordKind::downloadEntry, entry.id, RecordChange::inserted);
    }

    // Every other record of this id is stale: the download that had the id before,
    // or a copy made by hand.
    deleteWithRequests(connection, "id = ?1 AND rowId <> ?2",
                       [&](Statement& statement) { statement.bind(1, entry.id).bind(2, *rowId); });

    // The old parts are cleared and written anew, not matched one by one: saving three parts over
    // five leaves exactly three, at positions 0 to 2.
    auto clear = connection.prepare("DELETE FROM RequestEntry WHERE downloadRowId = ?1");
    clear.bind(1, *rowId);
    clear.run();
    auto insertRequest = connection.prepare(
        "INSERT INTO RequestEntry (downloadRowId, position, progress, bytesWritten, bytesOnDisk, requestId, "
        "subChunkIndex, sessionTypeInternal) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    std::int64_t position = 0;
    for (const RequestEntry& request : entry.requests) {
        // One prepared statement serves all the parts, so it is reset before it is bound and run
        // again.
        insertRequest.reset();
        insertRequest.bind(1, *rowId)
            .bind(2, position++)
            .bind(3, static_cast<double>(request.progress))
            .bind(4, request.bytesWritten)
            .bind(5, request.bytesOnDisk)
            .bind(6, request.requestId)
            .bind(7, request.subChunkIndex)
            .bind(8, request.sessionTypeInternal);
        insertRequest.run();
    }
}

bool removeEntry(Connection& connection, std::int64_t id, std::string_view creationToken) {
    const bool removed = deleteWithRequests(connection, MATCHES_ID_AND_TOKEN, [&](Statement& statement) {
                             statement.bind(1, id).bind(2, creationToken);
                         }) > 0;
    // A deletion that matched no row notes no change, as when the id now belongs to a record with
    // another token.
    if (removed) {
        connection.noteChange(RecordKind::downloadEntry, id, RecordChange::removed);
    }
    return removed;
}

} // namespace

DownloadEntryStore::DownloadEntryStore(DatabasePtr database) : m_database(std::move(database)) {}

std::vector<DownloadEntry> DownloadEntryStore::all() const {
    return m_database->read([](Connection& connection) { return selectAll(connection, "rowId"); });
}

std::optional<DownloadEntry> DownloadEntryStore::first(std::int64_t id) const {
    return m_database->read([id](Connection& connection) -> std::optional<DownloadEntry> {
        auto statement = connection.prepare(std::string("SELECT ") + ENTRY_COLUMNS +
                                            " FROM DownloadEntry WHERE id = ?1 ORDER BY rowId LIMIT 1");
        statement.bind(1, id);
        // The query returns one row at most, so attachRequests takes its path for a single
        // download.
        auto entries = readEntries(statement);
        if (entries.empty()) {
            return std::nullopt;
        }
        attachRequests(connection, entries);
        return std::move(entries.front().entry);
    });
}

void DownloadEntryStore::save(const DownloadEntry& entry) const {
    // The entry is captured by reference and not copied, which relies on the write being finished
    // before this returns.
    m_database->write(RecordKind::downloadEntry, [&entry](Connection& connection) { saveEntry(connection, entry); });
}

void DownloadEntryStore::saveAll(const std::vector<DownloadEntry>& entries) const {
    if (entries.empty()) {
        return;
    }
    m_database->write(RecordKind::downloadEntry, [&entries](Connection& connection) {
        // The order counts when an id occurs twice: for (7, "a") and then (7, "b"), the second
        // save removes the record of the first as stale, and only "b" remains.
        for (const DownloadEntry& entry : entries) {
            saveEntry(connection, entry);
        }
    });
}

bool DownloadEntryStore::remove(std::int64_t id, std::string_view creationToken) const {
    return m_database->write(RecordKind::downloadEntry, [id, creationToken](Connection& connection) {
        return removeEntry(connection, id, creationToken);
    });
}

std::size_t DownloadEntryStore::removeAll(const std::vector<std::pair<std::int64_t, std::string>>& records) const {
    if (records.empty()) {
        return 0;
    }
    // Three set statements for all of them, not two per record: the ids and then the row
    // ids go in as one JSON array of integers each (built from numbers only).
    const auto jsonArray = [](const auto& numbers) {
        // The size exceeds 1 once a number has followed the bracket, so the comma is left out
        // before the first: 4 and 9 give "[4,9]".
        std::string text = "[";
        for (const std::int64_t number : numbers) {
            text += (text.size() > 1 ? "," : "") + std::to_string(number);
        }
        return text + "]";
    };
    // The records in order, looked up by halving (no copy of each record's token), and
    // the distinct ids among them.
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Pairs compare by id and then by token. This puts equal records side by side for unique and
    // keeps the records of an id together, so the loop below finds the distinct ids by looking at
    // the last one only. For (7, "b"), (3, "a"), (7, "b"), (7, "a"), the order names (3, "a"), (7,
    // "a"), (7, "b") and the ids are 3 and 7.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return records[a] < records[b]; });
    order.erase(
        std::unique(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return records[a] == records[b]; }),
        order.end());
    std::vector<std::int64_t> ids;
    for (const std::size_t index : order) {
        if (ids.empty() || ids.back() != records[index].first) {
            ids.push_back(records[index].first);
        }
    }
    return m_database->write(RecordKind::downloadEntry, [&](Connection& connection) {
        // Selects by id alone, so rows with a token that was not asked for come back too and are
        // passed over below. A NULL token is read as "", as in MATCHES_ID_AND_TOKEN.
        auto find = connection.prepare("SELECT rowId, id, coalesce(creationToken, '') FROM DownloadEntry WHERE id IN "
                                       "(SELECT value FROM json_each(?1))");
        find.bind(1, jsonArray(ids));
        std::vector<std::int64_t> rowIds;
        std::vector<bool> found(order.size(), false);
        while (find.next()) {
            const auto record = std::pair{find.columnInt64(1), find.columnText(2)};
            // The search yields the first record that is not less than the row's, which may be a
            // different one or the end, hence the test for equality after it.
            const auto at = std::lower_bound(order.begin(), order.end(), record,
                                             [&](std::size_t index, const auto& key) { return records[index] < key; });
            if (at != order.end() && records[*at] == record) {
                rowIds.push_back(find.columnInt64(0));
                // Marks the record and not the row: if two rows hold the same id and token, both
                // are deleted, but the record is noted and counted once.
                found[static_cast<std::size_t>(at - order.begin())] = true;
            }
        }
        // Nothing matched, so no delete runs and no change is noted.
        if (rowIds.empty()) {
            return std::size_t{0};
        }
        const auto rows = jsonArray(rowIds);
        auto requests =
            connection.prepare("DELETE FROM RequestEntry WHERE downloadRowId IN (SELECT value FROM json_each(?1))");
        requests.bind(1, rows);
        requests.run();
        auto entries = connection.prepare("DELETE FROM DownloadEntry WHERE rowId IN (SELECT value FROM json_each(?1))");
        entries.bind(1, rows);
        entries.run();
        std::size_t removed = 0;
        // Goes through the distinct records, so one that was named twice in the call adds 1 to the
        // result.
        for (std::size_t at = 0; at < order.size(); ++at) {
            if (found[at]) {
                connection.noteChange(RecordKind::downloadEntry, records[order[at]].first, RecordChange::removed);
                ++removed;
            }
        }
        return removed;
    });
}

Observable<std::vector<DownloadEntry>> DownloadEntryStore::observeAllByIdDescending(QueuePtr queue) const {
    // The row id settles the order of records that share an id, so that repeated reads list them
    // alike.
    return observeQuery<std::vector<DownloadEntry>>(
        m_database, RecordKind::downloadEntry, std::move(queue),
        [](Connection& connection) { return selectAll(connection, "id DESC, rowId DESC"); });
}

Observable<QueryChanges<std::vector<std::int64_t>>> DownloadEntryStore::observeIdsByIdDescending(QueuePtr queue) const {
    return observeQueryChanges<std::vector<std::int64_t>>(
        m_database, RecordKind::downloadEntry, std::move(queue), [](Connection& connection) {
            // The table may hold several rows with one id; DISTINCT keeps that id from appearing
            // twice in the list.
            auto statement = connection.prepare("SELECT DISTINCT id FROM DownloadEntry ORDER BY id DESC");
            std::vector<std::int64_t> ids;
            while (statement.next()) {
                ids.push_back(statement.integerOr(0, 0));
            }
            return ids;
        });
}

} // namespace vorn
