#pragma once

#include "core/downloads/DownloadEntry.h"
#include "core/downloads/DownloadStatus.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

/// The one section of the downloads list, also when it has no rows: the live downloads
/// in display order. A row is told apart by its download's id. Main queue.
template <typename Task> struct DownloadSection {
    /// The section's identity.
    static inline const std::string identity;
    std::vector<std::shared_ptr<Task>> items;
};

/// The section for `records` (newest first): each record's live download from
/// `registry`, in the records' order; a record without a live download is skipped.
template <typename Task>
[[nodiscard]] DownloadSection<Task> makeSections(const std::vector<DownloadEntry>& records,
                                                 const std::map<std::int64_t, std::shared_ptr<Task>>& registry) {
    DownloadSection<Task> section;
    for (const DownloadEntry& record : records) {
        if (const auto found = registry.find(record.id); found != registry.end() && found->second) {
            section.items.push_back(found->second);
        }
    }
    return section;
}

/// Removes every completed download of `manager`'s registry as its `removeDownload`
/// does (the download is cancelled, which deletes its record; its file stays), over a
/// snapshot taken first, so removing does not disturb the walk. Others are untouched.
template <typename Manager> void clearAllCompleted(Manager& manager) {
    const auto snapshot = manager.downloadTasks;
    for (const auto& [id, task] : snapshot) {
        if (task && task->status.value() == DownloadStatus::completed) {
            manager.removeDownload(id);
        }
    }
}

} // namespace vorn
