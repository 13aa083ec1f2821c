#include "core/store/Schema.h"

#include "core/foundation/Debug.h"
#include "core/store/Connection.h"

#include <string>

namespace vorn::Schema {
namespace {

// Columns carry defaults but no NOT NULL: a file edited by hand may hold NULLs or
// values of another type anywhere, and every reader maps those to the field's default.
//
// DownloadEntry has no key of its own: `id` may repeat. `rowId` (never reused) ties the
// part records to their download; `creationToken` tells apart two downloads that were
// given the same id one after the other. The download store deletes part records with
// their download itself; part records left without one are ignored when read.
constexpr const char* TABLES = R"SQL(
CREATE TABLE IF NOT EXISTS DownloadEntry (
    rowId INTEGER PRIMARY KEY AUTOINCREMENT,
    id INTEGER DEFAULT 1,
    url TEXT DEFAULT '',
    referer TEXT,
    userAgent TEXT,
    savePath TEXT DEFAULT '',
    filename TEXT DEFAULT '',
    chunks INTEGER DEFAULT 1,
    backgroundOnly INTEGER DEFAULT 0,
    statusInternal INTEGER DEFAULT 1,
    contentLength INTEGER,
    creationToken TEXT DEFAULT '',
    etag TEXT,
    lastModified TEXT
);
CREATE INDEX IF NOT EXISTS DownloadEntryById ON DownloadEntry (id);
CREATE TABLE IF NOT EXISTS RequestEntry (
    downloadRowId INTEGER,
    position INTEGER,
    progress REAL DEFAULT 0,
    bytesWritten INTEGER DEFAULT 0,
    bytesOnDisk INTEGER DEFAULT 0,
    requestId INTEGER DEFAULT 0,
    subChunkIndex INTEGER DEFAULT 0,
    sessionTypeInternal INTEGER DEFAULT 1,
    PRIMARY KEY (downloadRowId, position)
);
CREATE TABLE IF NOT EXISTS BrowserTabEntry (
    id TEXT PRIMARY KEY DEFAULT '',
    lastVisitedUrl TEXT,
    orderNo INTEGER DEFAULT 0
);
CREATE TABLE IF NOT EXISTS BookmarkEntry (
    id TEXT PRIMARY KEY DEFAULT '',
    url TEXT DEFAULT '',
    title TEXT DEFAULT '',
    date INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS BookmarkEntryByDate ON BookmarkEntry (date);
CREATE TABLE IF NOT EXISTS HistoryEntry (
    id TEXT PRIMARY KEY DEFAULT '',
    url TEXT DEFAULT '',
    title TEXT DEFAULT '',
    date INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS HistoryEntryByDate ON HistoryEntry (date);
)SQL";

// Columns that later versions added to a table that an older file already holds; the
// tables above make them only in a new file. Old records read the column's default.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;
};
constexpr AddedColumn ADDED_COLUMNS[] = {
    {"DownloadEntry", "creationToken", "TEXT DEFAULT ''"},
    {"DownloadEntry", "etag", "TEXT"},
    {"DownloadEntry", "lastModified", "TEXT"},
};

bool hasColumn(Connection& connection, const char* table, const char* column) {
    auto statement = connection.prepare("SELECT count(*) FROM pragma_table_info(?1) WHERE name = ?2");
    statement.bind(1, table).bind(2, column);
    return statement.next() && statement.columnInt64(0) > 0;
}

// Versions up to 4 held the same records without the download's validators; moving up
// adds the columns that are missing.
void migrate(Connection& connection, std::int64_t /*fromVersion*/) {
    for (const auto& added : ADDED_COLUMNS) {
        if (!hasColumn(connection, added.table, added.column)) {
            // Names and definitions are our own constants, never values from outside.
            connection.execute(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " +
                               added.definition);
        }
    }
}

} // namespace

std::int64_t storedVersion(Connection& connection) {
    auto statement = connection.prepare("PRAGMA user_version");
    return statement.next() ? statement.columnInt64(0) : 0;
}

void prepare(Connection& connection) {
    connection.execute("BEGIN IMMEDIATE");
    const std::int64_t version = storedVersion(connection);
    connection.execute(TABLES);
    if (version < VERSION) {
        migrate(connection, version);
        // A pragma takes no bound value; the number is our own constant.
        connection.execute("PRAGMA user_version = " + std::to_string(VERSION));
    } else if (version > VERSION) {
        Debug::log("Database: the file has schema version " + std::to_string(version) + ", newer than " +
                   std::to_string(VERSION) + "; using it as it is");
    }
    connection.execute("COMMIT");
}

} // namespace vorn::Schema
