#pragma once

#include "core/downloads/DownloadEntry.h"
#include "core/foundation/Observable.h"
#include "core/foundation/Queue.h"
#include "core/store/Database.h"
#include "core/store/ObservedQuery.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace vorn {

/// The stored downloads in the object database. Any thread: reads run on the calling
/// thread, writes through the database's writer (each one transaction, waited for).
/// A database failure ends the process (see Database.h).
///
/// A record belongs to one download through its id and its `creationToken`. After a
/// save, exactly one record holds the saved id. A late `remove` for a cancelled download
/// names its token, so it cannot remove the record of a new download that took the id.
class DownloadEntryStore {
public:
    explicit DownloadEntryStore(DatabasePtr database = Database::shared());

    /// Every record in the order the database holds them (the order they were made).
    [[nodiscard]] std::vector<DownloadEntry> all() const;
    /// The first record (the oldest) whose id is `id`.
    [[nodiscard]] std::optional<DownloadEntry> first(std::int64_t id) const;

    /// Writes `entry` whole in one transaction: the record with its id and token is
    /// updated, or made when there is none; its part records are replaced by
    /// `entry.requests`, in order. A record of the same id with another token is stale
    /// (a download that had the id before) and is removed with its parts. Observers of
    /// download records are told.
    void save(const DownloadEntry& entry) const;
    /// Saves each of `entries` as `save` does, all in one transaction: observers are told
    /// once. Nothing for none.
    void saveAll(const std::vector<DownloadEntry>& entries) const;

    /// Removes the record with this id and token, with its part records, in one
    /// transaction. False when there is none; observers are then not told.
    bool remove(std::int64_t id, std::string_view creationToken) const;
    /// Removes each record named by id and token as `remove` does, all in one
    /// transaction: observers are told once. How many there were.
    std::size_t removeAll(const std::vector<std::pair<std::int64_t, std::string>>& records) const;

    /// All records sorted by id, highest first, at once and after every change of a
    /// download record, on `queue` (see ObservedQuery.h).
    [[nodiscard]] Observable<std::vector<DownloadEntry>> observeAllByIdDescending(QueuePtr queue) const;
    /// The ids of all records, highest first, once on `queue` after subscribing, then
    /// which ids each committed change inserted, updated or removed (see
    /// `observeQueryChanges`): what a list needs that shows live downloads by id.
    [[nodiscard]] Observable<QueryChanges<std::vector<std::int64_t>>> observeIdsByIdDescending(QueuePtr queue) const;

    [[nodiscard]] const DatabasePtr& database() const { return m_database; }

private:
    DatabasePtr m_database;
};

} // namespace vorn
