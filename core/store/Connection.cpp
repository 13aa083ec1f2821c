/*
 * Wraps SQLiteCpp so that the header needs only forward declarations of its types. A `Connection`
 * prepares statements on a database it borrows; a `Statement` is bound, stepped and then read
 * column by column. The typed reads test the storage class before fetching the value. Writes also
 * record which records they touched in the change set, if there is one.
 */
#include "core/store/Connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace vorn {

Statement::Statement(std::unique_ptr<SQLite::Statement> statement) : m_statement(std::move(statement)) {}
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;
// Defined here, as are the moves, because destroying the `unique_ptr` needs the complete
// `SQLite::Statement`.
Statement::~Statement() = default;

Statement& Statement::bind(int index, std::int64_t value) {
    m_statement->bind(index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    m_statement->bind(index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    // The library copies the text when binding, so this temporary may die at once.
    m_statement->bind(index, std::string(value));
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
    m_statement->bind(index);
    return *this;
}

bool Statement::next() {
    // Stepping again after false throws until `reset` is called.
    return m_statement->executeStep();
}

void Statement::run() {
    // Rows that do turn up are stepped over and dropped.
    while (m_statement->executeStep()) {
    }
}

void Statement::reset() {
    // Bindings survive a reset: a parameter not bound again keeps its old value.
    m_statement->reset();
}

ColumnType Statement::columnType(int column) const {
    switch (m_statement->getColumn(column).getType()) {
    case SQLITE_INTEGER:
        return ColumnType::integer;
    case SQLITE_FLOAT:
        return ColumnType::real;
    case SQLITE_TEXT:
        return ColumnType::text;
    case SQLITE_BLOB:
        return ColumnType::blob;
    default:
        return ColumnType::null;
    }
}

std::int64_t Statement::columnInt64(int column) const {
    return m_statement->getColumn(column).getInt64();
}

double Statement::columnDouble(int column) const {
    return m_statement->getColumn(column).getDouble();
}

std::string Statement::columnText(int column) const {
    return m_statement->getColumn(column).getString();
}

std::int64_t Statement::integerOr(int column, std::int64_t fallback) const {
    // No conversion takes place: a real 3.0 or the text "3" gives `fallback`.
    return columnType(column) == ColumnType::integer ? columnInt64(column) : fallback;
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    if (columnType(column) != ColumnType::integer) {
        return std::nullopt;
    }
    return columnInt64(column);
}

double Statement::realOr(int column, double fallback) const {
    const ColumnType type = columnType(column);
    // An integer 3 reads as 3.0, while the text "3" gives `fallback`.
    return type == ColumnType::real || type == ColumnType::integer ? columnDouble(column) : fallback;
}

std::string Statement::textOr(int column, std::string_view fallback) const {
    return columnType(column) == ColumnType::text ? columnText(column) : std::string(fallback);
}

std::optional<std::string> Statement::optionalText(int column) const {
    if (columnType(column) != ColumnType::text) {
        return std::nullopt;
    }
    return columnText(column);
}

Statement Connection::prepare(std::string_view sql) {
    // Compiles the SQL at once, so a mistake in it throws here rather than at the first step.
    return Statement(std::make_unique<SQLite::Statement>(m_database, std::string(sql)));
}

void Connection::execute(std::string_view sql) {
    m_database.exec(std::string(sql));
}

std::int64_t Connection::lastInsertRowId() const {
    return m_database.getLastInsertRowid();
}

std::int64_t Connection::changes() const {
    // Other statements, such as a SELECT, leave the earlier number in place.
    return m_database.getChanges();
}

void Connection::noteChange(RecordKind kind, std::int64_t key, RecordChange change) {
    // `Database` marks a whole kind as changed only when nothing was noted for it. A write that
    // notes one record of a kind must therefore note all those of that kind it changes, or
    // observers miss the rest.
    if (m_changes) {
        m_changes->edit(kind).note(key, change);
    }
}

} // namespace vorn
