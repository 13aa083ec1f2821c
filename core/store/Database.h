#pragma once

#include "core/foundation/Disposable.h"
#include "core/store/Connection.h"
#include "core/store/RecordKind.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorn {

class Database;
using DatabasePtr = std::shared_ptr<Database>;

/// The object database: one SQLite file in WAL mode that holds every record of the
/// application (downloads with their parts, browser tabs, bookmarks, history).
///
/// Threads: any thread may read and write. A read runs on the calling thread over that
/// thread's own connection (made on first use, kept for the thread's life). Every write
/// runs on the database's one writer thread, in one transaction, while the caller waits;
/// so writes never meet each other and never see a busy error (the busy timeout covers
/// other processes). A write nested inside a write runs inside the outer transaction; a
/// write made inside a read commits on its own, and that read does not see it.
///
/// Failures: a file that cannot be opened, read or written ends the process with one
/// line on stderr that names the file (`EXIT_FAILURE`); nothing can go on without the
/// records. A file that is damaged (not a database, or failing the integrity check when
/// it is opened) is kept beside itself with a ".corrupt-<UTC time>" suffix, a `Debug`
/// line tells so, and a new, empty database is made in its place.
class Database {
public:
    static constexpr std::chrono::milliseconds BUSY_TIMEOUT{10'000};
    /// The file name of the application's database in `Paths::applicationSupport()`.
    static constexpr const char* FILE_NAME = "vorn.sqlite3";

    /// Opens the database in `file`, creating it (and its schema, `Schema::VERSION`) when it is
    /// missing; see the class comment for failures. Tests open their own; the
    /// application uses `shared`.
    [[nodiscard]] static DatabasePtr open(std::filesystem::path file);
    /// The application's database in `Paths::applicationSupport()`, opened on first use
    /// and kept for the whole run. Any thread.
    [[nodiscard]] static const DatabasePtr& shared();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    /// Waits for the write in progress, if any, and closes the writer connection.
    ~Database();

    [[nodiscard]] const std::filesystem::path& file() const;

    /// Runs `query(Connection&)` on the calling thread inside one read transaction (a
    /// consistent view of the last committed writes) and returns what it returns.
    template <typename F> auto read(F&& query) const -> std::invoke_result_t<F&, Connection&>;

    /// Runs `change(Connection&)` on the writer thread inside one write transaction and
    /// returns what it returns, once the transaction has committed. When it changed any
    /// row, the change listeners of `kinds` are told afterwards. An exception other than
    /// a database failure thrown by `change` rolls the transaction back and is rethrown
    /// here.
    template <typename F> auto write(RecordKinds kinds, F&& change) -> std::invoke_result_t<F&, Connection&>;

    /// `listener(kinds the write named)` is called on the writer thread after each
    /// committed write that changed rows of one of `kinds`; it must return quickly (post
    /// work elsewhere). The Disposable removes it. See ObservedQuery.h for the form that
    /// lists use.
    Disposable addChangeListener(RecordKinds kinds, std::function<void(RecordKinds)> listener);
    /// The same, told also what the write changed (see `Connection::noteChange`): one call
    /// per committed write, however many records it changed.
    Disposable addChangeListener(RecordKinds kinds, std::function<void(RecordKinds, const ChangeSet&)> listener);

    /// Marks the file as excluded from backups (failure ignored). The download restore
    /// calls it once it has read the stored downloads.
    void excludeFromBackup() const;

private:
    struct State;
    explicit Database(std::filesystem::path file);

    void readErased(const std::function<void(Connection&)>& query) const;
    void writeErased(RecordKinds kinds, const std::function<void(Connection&)>& change);

    std::shared_ptr<State> m_state;
};

template <typename F> auto Database::read(F&& query) const -> std::invoke_result_t<F&, Connection&> {
    using Result = std::invoke_result_t<F&, Connection&>;
    if constexpr (std::is_void_v<Result>) {
        readErased([&query](Connection& connection) { query(connection); });
    } else {
        std::optional<Result> result;
        readErased([&query, &result](Connection& connection) { result.emplace(query(connection)); });
        return std::move(*result);
    }
}

template <typename F> auto Database::write(RecordKinds kinds, F&& change) -> std::invoke_result_t<F&, Connection&> {
    using Result = std::invoke_result_t<F&, Connection&>;
    if constexpr (std::is_void_v<Result>) {
        writeErased(kinds, [&change](Connection& connection) { change(connection); });
    } else {
        std::optional<Result> result;
        writeErased(kinds, [&change, &result](Connection& connection) { result.emplace(change(connection)); });
        return std::move(*result);
    }
}

} // namespace vorn
