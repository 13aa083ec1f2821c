#pragma once

#include "core/downloads/DownloadEntry.h"
#include "core/downloads/DownloadListChanges.h"
#include "core/store/RecordChanges.h"

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

namespace vorn {

class DownloadManager;
class DownloadTask;

/// The one section of the downloads list, also when it has no rows: the live downloads
/// in display order. A row is told apart by its download's id. Main queue.
struct DownloadSectionModel {
    /// The section's identity.
    static inline const std::string identity;
    std::vector<std::shared_ptr<DownloadTask>> items;

    /// How the list tells the rows apart, in order.
    [[nodiscard]] std::vector<DownloadRowKey> rowKeys() const;
};

/// The section for `records` (newest first): each record's live download from the
/// registry of `manager`, in the records' order; a record without a live download is
/// skipped. Main queue.
[[nodiscard]] DownloadSectionModel makeSections(const std::vector<DownloadEntry>& records,
                                                const DownloadManager& manager);

/// The same for the records' ids alone (highest first).
[[nodiscard]] DownloadSectionModel makeSectionsFromIds(const std::vector<std::int64_t>& ids,
                                                       const DownloadManager& manager);

/// The section after `changes` to the download records, from `shown` (ordered by id,
/// highest first) without reading the other records: a removed id leaves; an inserted
/// or updated one is listed with its live download, in id order, or leaves when it has
/// none; a download that took the id of another shows in its place. Main queue.
[[nodiscard]] DownloadSectionModel applyRecordChanges(const DownloadSectionModel& shown, const RecordChanges& changes,
                                                      const DownloadManager& manager);

/// Removes every completed download of `manager`'s registry in one step
/// (`removeDownloads`: each is cancelled, their records deleted in one transaction; their
/// files stay). Other downloads are untouched. Main queue.
void clearAllCompleted(DownloadManager& manager);

} // namespace vorn
