#pragma once

#include "core/store/RecordChanges.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace vorn {

/// The storage class of one result value, as the database holds it.
enum class ColumnType { integer, real, text, blob, null };

/// One prepared SQL statement of a `Connection`. Values are always bound as parameters
/// ("?1", "?2", ...); SQL text is never built from values. Lives on the thread of its
/// connection, inside the `Database::read` or `Database::write` call that made it.
///
/// A database failure throws out of these members; `Database` catches it where the
/// read or write began and ends the process (see Database.h). Callers do not catch.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, std::nullopt_t);
    template <typename T> Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }
    // A bool would silently become a number or bind a pointer; bind 0 or 1 explicitly.
    Statement& bind(int index, bool value) = delete;

    /// Steps to the next result row; false when there is none left.
    bool next();
    /// Runs a statement without result rows to its end.
    void run();
    /// Makes the statement ready to run again with new bindings.
    void reset();

    /// The values of the current row (columns count from 0). Reading a value as another
    /// storage class converts it as SQLite does ("abc" reads as integer 0).
    [[nodiscard]] ColumnType columnType(int column) const;
    [[nodiscard]] std::int64_t columnInt64(int column) const;
    [[nodiscard]] double columnDouble(int column) const;
    [[nodiscard]] std::string columnText(int column) const;

    /// Typed reads for records: a value of another storage class (or NULL) reads as
    /// `fallback` (or none), so a file edited by hand never yields a value that a field
    /// cannot hold. A real reads an integer too.
    [[nodiscard]] std::int64_t integerOr(int column, std::int64_t fallback) const;
    [[nodiscard]] std::optional<std::int64_t> optionalInteger(int column) const;
    [[nodiscard]] double realOr(int column, double fallback) const;
    [[nodiscard]] std::string textOr(int column, std::string_view fallback) const;
    [[nodiscard]] std::optional<std::string> optionalText(int column) const;

private:
    friend class Connection;
    explicit Statement(std::unique_ptr<SQLite::Statement> statement);

    std::unique_ptr<SQLite::Statement> m_statement;
};

/// One open connection to the database file, lent to the function given to
/// `Database::read` or `Database::write` for the length of that call. Lives on the
/// thread that runs that function. Every connection has the SQL function
/// `contains_ci(text, part)`: 1 when `part` occurs in `text` ignoring case (full Unicode
/// case folding), else 0; an empty `part` occurs everywhere, a NULL operand nowhere.
class Connection {
public:
    /// `changes` collects what a write says it changed (none outside a write).
    explicit Connection(SQLite::Database& database, ChangeSet* changes = nullptr)
        : m_database(database), m_changes(changes) {}

    /// Prepares one statement; bind its values, then `next` or `run` it.
    [[nodiscard]] Statement prepare(std::string_view sql);
    /// Runs SQL text that holds no values (schema statements, pragmas); may hold several
    /// statements.
    void execute(std::string_view sql);
    /// The row id of the last row this connection inserted.
    [[nodiscard]] std::int64_t lastInsertRowId() const;
    /// The number of rows changed by the last INSERT, UPDATE or DELETE.
    [[nodiscard]] std::int64_t changes() const;

    /// Tells the observers of `kind` what this write did to the record `key`, once the
    /// write has committed (see ObservedQuery.h). A write of a kind that notes nothing
    /// makes its observers read everything again. Nothing outside a write.
    void noteChange(RecordKind kind, std::int64_t key, RecordChange change);

private:
    SQLite::Database& m_database;
    ChangeSet* m_changes;
};

} // namespace vorn
