#include "core/downloads/DownloadListChanges.h"

#include <map>

namespace vorn {
namespace {

// Index of each id; false when an id repeats.
bool indexById(const std::vector<DownloadRowKey>& rows, std::map<std::int64_t, std::size_t>& index) {
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (!index.emplace(rows[position].id, position).second) {
            return false;
        }
    }
    return true;
}

} // namespace

DownloadListChanges diffDownloadRows(const std::vector<DownloadRowKey>& before,
                                     const std::vector<DownloadRowKey>& after) {
    DownloadListChanges changes;
    std::map<std::int64_t, std::size_t> beforeIndex;
    std::map<std::int64_t, std::size_t> afterIndex;
    if (!indexById(before, beforeIndex) || !indexById(after, afterIndex)) {
        changes.reset = true;
        return changes;
    }
    for (std::size_t position = before.size(); position-- > 0;) {
        if (!afterIndex.contains(before[position].id)) {
            changes.removed.push_back(position);
        }
    }
    // The rows on both sides must keep their order, or removals and insertions alone
    // cannot produce the new list.
    std::size_t lastBefore = 0;
    bool first = true;
    for (std::size_t position = 0; position < after.size(); ++position) {
        const auto found = beforeIndex.find(after[position].id);
        if (found == beforeIndex.end()) {
            changes.inserted.push_back(position);
            continue;
        }
        if (!first && found->second < lastBefore) {
            return DownloadListChanges{{}, {}, {}, true};
        }
        first = false;
        lastBefore = found->second;
        if (before[found->second].task != after[position].task) {
            changes.reconfigured.push_back(position);
        }
    }
    return changes;
}

} // namespace vorn
