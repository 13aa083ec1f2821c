#pragma once

#include "core/store/Connection.h"
#include "core/store/Database.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vorn::test {

/// A fresh database file in a temporary folder, for one test.
class DatabaseFixture {
protected:
    TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "records.sqlite3";
    DatabasePtr database = Database::open(file);

    /// Runs SQL written by the test (a hand edit of the file) in one write.
    void editByHand(const std::string& sql) {
        database->write(RecordKind::downloadEntry | RecordKind::historyEntry,
                        [&](Connection& connection) { connection.execute(sql); });
    }

    /// The single integer that `sql` selects.
    std::int64_t selectNumber(const std::string& sql) const {
        return database->read([&](Connection& connection) {
            auto statement = connection.prepare(sql);
            return statement.next() ? statement.columnInt64(0) : -1;
        });
    }
};

} // namespace vorn::test
