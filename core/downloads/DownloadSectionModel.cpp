#include "core/downloads/DownloadSectionModel.h"

#include "core/downloads/DownloadManager.h"

namespace vorn {

std::vector<DownloadRowKey> DownloadSectionModel::rowKeys() const {
    std::vector<DownloadRowKey> keys;
    keys.reserve(items.size());
    for (const auto& task : items) {
        keys.push_back(DownloadRowKey{task->id, task.get()});
    }
    return keys;
}

DownloadSectionModel makeSections(const std::vector<DownloadEntry>& records, const DownloadManager& manager) {
    DownloadSectionModel section;
    for (const DownloadEntry& record : records) {
        if (const auto found = manager.downloadTasks.find(record.id);
            found != manager.downloadTasks.end() && found->second) {
            section.items.push_back(found->second);
        }
    }
    return section;
}

void clearAllCompleted(DownloadManager& manager) {
    const auto snapshot = manager.downloadTasks;
    for (const auto& [id, task] : snapshot) {
        if (task && task->status.value() == DownloadStatus::completed) {
            manager.removeDownload(id);
        }
    }
}

} // namespace vorn
