/*
 * Checks how the database file is opened, migrated, written and watched. Opening creates a new
 * file, raises an older one to the current schema, or sets a damaged one aside and starts afresh;
 * a path that cannot be used at all ends the process. Writes run as transactions that declare the
 * kinds of record they touch, and listeners are told of those kinds once the transaction has
 * committed. The death tests run their statement in a child process, so the test itself carries
 * on.
 */
#include "core/store/Database.h"

#include "core/downloads/DownloadEntryStore.h"
#include "core/store/Schema.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "tests/core/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace vorn {
namespace {

class DatabaseTest : public testing::Test, protected test::DatabaseFixture {};

TEST_F(DatabaseTest, NewFileIsAtTheCurrentSchemaVersionInWriteAheadMode) {
    EXPECT_EQ(selectNumber("PRAGMA user_version"), Schema::VERSION);
    const std::string mode = database->read([](Connection& connection) {
        auto statement = connection.prepare("PRAGMA journal_mode");
        return statement.next() ? statement.columnText(0) : std::string();
    });
    EXPECT_EQ(mode, "wal");
}

TEST_F(DatabaseTest, OlderVersionIsMigratedWithoutLosingRecords) {
    // Only the version number is turned back. The tables keep their current layout, so the
    // migration steps from version 2 must cope with tables and columns that already exist.
    editByHand("INSERT INTO HistoryEntry (id, url, title, date) VALUES ('A', 'http://a.test/', 'A', 1);"
               "PRAGMA user_version = 2;");
    // Migration happens while opening, so the current database is let go first and the same file
    // is opened anew.
    database.reset();
    database = Database::open(file);
    EXPECT_EQ(selectNumber("PRAGMA user_version"), Schema::VERSION);
    EXPECT_EQ(selectNumber("SELECT count(*) FROM HistoryEntry"), 1);
}

TEST_F(DatabaseTest, AVersionFourFileGetsTheDownloadValidatorsAndItsRecordsReadAsHavingNone) {
    // The layout of version 4: no validators, and in its first builds no creation token.
    editByHand("ALTER TABLE DownloadEntry DROP COLUMN etag;"
               "ALTER TABLE DownloadEntry DROP COLUMN lastModified;"
               "ALTER TABLE DownloadEntry DROP COLUMN creationToken;"
               "INSERT INTO DownloadEntry (id, url, filename) VALUES (4, 'http://a.test/f.bin', 'f.bin');"
               "PRAGMA user_version = 4;");
    database.reset();
    database = Database::open(file);
    EXPECT_EQ(selectNumber("PRAGMA user_version"), Schema::VERSION);
    // Built after the reopening, so that it works on the migrated database.
    DownloadEntryStore store(database);
    auto entry = store.first(4);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->filename, "f.bin");
    EXPECT_FALSE(entry->etag);
    EXPECT_FALSE(entry->lastModified);
    // A record from before the column existed reads as having an empty token, whereas the missing
    // validators read as absent.
    EXPECT_EQ(entry->creationToken, "");
    // The quotes are part of an ETag's value and have to survive being saved.
    entry->etag = "\"v2\"";
    entry->lastModified = "Tue, 01 Dec 2026 10:00:00 GMT";
    store.save(*entry);
    EXPECT_EQ(store.first(4), entry);
}

TEST_F(DatabaseTest, SharedDatabaseLivesInApplicationSupport) {
    EXPECT_EQ(Database::shared()->file(), Paths::applicationSupport() / Database::FILE_NAME);
    EXPECT_TRUE(std::filesystem::is_regular_file(Database::shared()->file()));
}

TEST_F(DatabaseTest, DamagedFileIsKeptAsideAndANewOneIsMade) {
    // The damage is a function of the path because one case has to build a real database at that
    // place first.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"not a database", [](const auto& path) { test::writeFile(path, std::string(4096, 'x')); }},
        {"pages overwritten",
         [](const auto& path) {
             // A real database whose pages after the first are garbage.
             auto healthy = Database::open(path);
             // Each of the 200 rows carries the same 100 characters as address and title, at least
             // 40,000 bytes together, so the file reaches well past its first pages.
             healthy->write(RecordKind::historyEntry, [](Connection& connection) {
                 for (int index = 0; index < 200; ++index) {
                     connection.prepare("INSERT INTO HistoryEntry (id, url, title, date) VALUES (?1, ?2, ?2, ?3)")
                         .bind(1, std::to_string(index))
                         .bind(2, std::string(100, 'u'))
                         .bind(3, index)
                         .run();
                 }
             });
             // Closing the last connection moves the write-ahead log into the main file. Read
             // earlier, the main file could still lack most of the rows.
             healthy.reset();
             std::string bytes = test::readFile(path);
             ASSERT_GT(bytes.size(), 8192U);
             // The first 4096 bytes stay intact, so the file still begins like an SQLite database
             // and the damage lies in later pages. From there every seventh byte is overwritten.
             for (std::size_t index = 4096; index < bytes.size(); index += 7) {
                 bytes[index] = static_cast<char>(0xA5);
             }
             test::writeFile(path, bytes);
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        test::TemporaryDirectory place;
        const auto path = place.path() / "damaged.sqlite3";
        each.damage(path);
        // Taken before the reopening, to prove below that the file set aside is the damaged one,
        // byte for byte.
        const std::string damagedBytes = test::readFile(path);

        // Has to exist before the opening, which is when the message is logged.
        DebugCapture log;
        auto reopened = Database::open(path);
        EXPECT_TRUE(log.contains("is damaged"));
        // A count of 0 shows that the replacement has its tables and none of the old rows; -1
        // would mean that the query gave no row.
        EXPECT_EQ(reopened->read([](Connection& connection) {
            auto statement = connection.prepare("SELECT count(*) FROM HistoryEntry");
            return statement.next() ? statement.columnInt64(0) : -1;
        }),
                  0);

        std::vector<std::filesystem::path> kept;
        for (const auto& item : std::filesystem::directory_iterator(place.path())) {
            // Files ending in -wal and -shm may be set aside along with the main file, so they are
            // left out of the count.
            if (item.path().filename().string().starts_with("damaged.sqlite3.corrupt-") &&
                !item.path().string().ends_with("-wal") && !item.path().string().ends_with("-shm")) {
                kept.push_back(item.path());
            }
        }
        ASSERT_EQ(kept.size(), 1U);
        EXPECT_EQ(test::readFile(kept.front()), damagedBytes);
    }
}

TEST_F(DatabaseTest, FileThatCannotBeOpenedEndsTheProcessNamingIt) {
    // In this style the child process starts the test program again and runs just this test,
    // instead of going on from a fork of a process that may have several threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // A folder in the place of the file is not treated as damage: nothing is set aside, and the
    // process ends with a message naming the path.
    const auto directoryInstead = folder.path() / "folder.sqlite3";
    std::filesystem::create_directory(directoryInstead);
    EXPECT_EXIT(Database::open(directoryInstead), testing::ExitedWithCode(EXIT_FAILURE),
                "the database .*folder\\.sqlite3 cannot be used");

    // Here the parent folder cannot be made, because a plain file already has its name.
    const auto parentIsAFile = folder.path() / "plain" / "records.sqlite3";
    test::writeFile(folder.path() / "plain", "not a folder");
    EXPECT_EXIT(Database::open(parentIsAFile), testing::ExitedWithCode(EXIT_FAILURE),
                "the database .*plain/records\\.sqlite3 cannot be used");
}

TEST_F(DatabaseTest, FailedWriteEndsTheProcess) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // An SQL error inside a write is not handed to the caller as an exception. The process ends,
    // and the message carries the file name and SQLite's own text.
    EXPECT_EXIT(database->write(RecordKind::historyEntry,
                                [](Connection& connection) { connection.execute("INSERT INTO Missing VALUES (1)"); }),
                testing::ExitedWithCode(EXIT_FAILURE), "records\\.sqlite3 cannot be used: no such table: Missing");
}

TEST_F(DatabaseTest, OtherExceptionRollsTheWriteBackAndReachesTheCaller) {
    std::atomic<int> notified = 0;
    auto listening = database->addChangeListener(RecordKind::historyEntry, [&](RecordKinds) { ++notified; });
    // An exception that does not come from the database is the caller's business: it passes
    // through write unchanged, the row inserted before it is undone, and no listener is called.
    EXPECT_THROW(database->write(RecordKind::historyEntry,
                                 [](Connection& connection) {
                                     connection.execute("INSERT INTO HistoryEntry (id) VALUES ('A')");
                                     throw std::runtime_error("changed my mind");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(selectNumber("SELECT count(*) FROM HistoryEntry"), 0);
    EXPECT_EQ(notified, 0);
    listening.dispose();
}

TEST_F(DatabaseTest, ListenersHearOnlyCommittedChangesOfTheirKinds) {
    std::vector<RecordKinds> heard;
    std::mutex mutex;
    auto listening =
        database->addChangeListener(RecordKind::historyEntry | RecordKind::bookmarkEntry, [&](RecordKinds kinds) {
            // The listener and the check at the end take the same lock, so the list is not read
            // while a call is adding to it.
            std::lock_guard lock(mutex);
            heard.push_back(kinds);
        });
    // Lets a test line declare kinds and SQL separately, so a write can announce a kind without
    // changing a row.
    const auto run = [&](RecordKinds kinds, const char* sql) {
        database->write(kinds, [sql](Connection& connection) { connection.execute(sql); });
    };
    run(RecordKind::browserTabEntry, "INSERT INTO BrowserTabEntry (id) VALUES ('T')");
    run(RecordKind::historyEntry, "DELETE FROM HistoryEntry"); // changes nothing
    run(RecordKind::historyEntry, "INSERT INTO HistoryEntry (id) VALUES ('H')");
    // A write inside a write is part of it and adds its kinds.
    database->write(RecordKind::historyEntry, [&](Connection& connection) {
        // This removes the row 'H' added above, so the outer write has a real change of its own
        // kind to report.
        connection.execute("DELETE FROM HistoryEntry");
        run(RecordKind::bookmarkEntry, "INSERT INTO BookmarkEntry (id) VALUES ('B')");
        // A read inside the write sees its rows before they are committed, including the bookmark
        // just added by the inner write.
        EXPECT_EQ(database->read([](Connection& inner) {
            auto statement = inner.prepare("SELECT count(*) FROM BookmarkEntry");
            return statement.next() ? statement.columnInt64(0) : -1;
        }),
                  1);
    });
    listening.dispose();
    run(RecordKind::historyEntry, "INSERT INTO HistoryEntry (id) VALUES ('late')");

    std::lock_guard lock(mutex);
    // Two calls in all: one for the insertion of 'H', and one for the nested writes with both
    // kinds joined. The tab is of another kind, the first DELETE found no rows, and 'late' came
    // after the listener was disposed of.
    EXPECT_EQ(heard, (std::vector<RecordKinds>{RecordKind::historyEntry,
                                               RecordKind::historyEntry | RecordKind::bookmarkEntry}));
}

} // namespace
} // namespace vorn
