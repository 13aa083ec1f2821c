#pragma once

#include "core/downloads/DownloadEntry.h"
#include "core/downloads/DownloadListChanges.h"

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

/// Removes every completed download of `manager`'s registry as `removeDownload` does
/// (the download is cancelled, which deletes its record; its file stays), over a
/// snapshot taken first. Other downloads are untouched. Main queue.
void clearAllCompleted(DownloadManager& manager);

} // namespace vorn
