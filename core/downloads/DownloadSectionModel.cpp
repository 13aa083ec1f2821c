/*
 * Builds the list of live downloads that the screen shows, either from scratch out of records or
 * ids, or by merging a set of changes into the list already shown. The manager's registry supplies
 * the task objects, and ids without one are left out, so the lists hold no null pointers. The
 * merge relies on the shown list being ordered by id, highest first.
 */
#include "core/downloads/DownloadSectionModel.h"

#include "core/downloads/DownloadManager.h"

namespace vorn {

std::vector<DownloadRowKey> DownloadSectionModel::rowKeys() const {
    std::vector<DownloadRowKey> keys;
    keys.reserve(items.size());
    // Each task is dereferenced unchecked, so nothing may put a null pointer into the items.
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

DownloadSectionModel makeSectionsFromIds(const std::vector<std::int64_t>& ids, const DownloadManager& manager) {
    DownloadSectionModel section;
    section.items.reserve(ids.size());
    for (const std::int64_t id : ids) {
        if (const auto found = manager.downloadTasks.find(id); found != manager.downloadTasks.end() && found->second) {
            section.items.push_back(found->second);
        }
    }
    return section;
}

DownloadSectionModel applyRecordChanges(const DownloadSectionModel& shown, const RecordChanges& changes,
                                        const DownloadManager& manager) {
    // The changed ids, highest first, each with its live download or none.
    std::vector<std::pair<std::int64_t, std::shared_ptr<DownloadTask>>> touched;
    const auto& byKey = changes.byKey();
    touched.reserve(byKey.size());
    // The map runs from the lowest key up, so it is walked backwards to match the order of the
    // shown rows.
    for (auto entry = byKey.rbegin(); entry != byKey.rend(); ++entry) {
        std::shared_ptr<DownloadTask> task;
        if (entry->second != RecordChange::removed) {
            if (const auto found = manager.downloadTasks.find(entry->first); found != manager.downloadTasks.end()) {
                task = found->second;
            }
        }
        touched.emplace_back(entry->first, std::move(task));
    }
    // One merge of two lists ordered by id, highest first.
    DownloadSectionModel next;
    // An upper bound, reached when every change adds a row.
    next.items.reserve(shown.items.size() + touched.size());
    std::size_t row = 0;
    // With 9, 7, 4 shown, 8 inserted and 7 removed, id 8 first copies 9 and adds 8, id 7 then
    // skips its old row and adds nothing, and the tail brings 4: the result is 9, 8, 4.
    for (const auto& [id, task] : touched) {
        while (row < shown.items.size() && shown.items[row]->id > id) {
            next.items.push_back(shown.items[row++]);
        }
        if (row < shown.items.size() && shown.items[row]->id == id) {
            ++row; // replaced by what the change says, below
        }
        if (task) {
            next.items.push_back(task);
        }
    }
    next.items.insert(next.items.end(), shown.items.begin() + static_cast<std::ptrdiff_t>(row), shown.items.end());
    return next;
}

void clearAllCompleted(DownloadManager& manager) {
    std::vector<std::int64_t> completed;
    // The ids are gathered first and removed after the loop, so the registry is not changed while
    // it is being iterated.
    for (const auto& [id, task] : manager.downloadTasks) {
        if (task && task->status.value() == DownloadStatus::completed) {
            completed.push_back(id);
        }
    }
    manager.removeDownloads(completed);
}

} // namespace vorn
