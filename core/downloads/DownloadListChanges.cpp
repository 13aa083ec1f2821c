/*
 * Works out which rows to remove, insert and reconfigure to turn one list of downloads into
 * another. Lists in strictly descending id order are compared in a single walk, others through an
 * index of ids for each side. Removed positions refer to the old list, highest first; inserted and
 * reconfigured ones refer to the new list, in ascending order. If an id repeats or the kept rows
 * change their order, the result holds only the reset flag.
 */
#include "core/downloads/DownloadListChanges.h"

#include <algorithm>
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

// Equal neighbours fail as well, so a list with a repeated id goes to the indexed path, which
// answers with a reset.
bool strictlyDescending(const std::vector<DownloadRowKey>& rows) {
    for (std::size_t position = 1; position < rows.size(); ++position) {
        if (rows[position - 1].id <= rows[position].id) {
            return false;
        }
    }
    return true;
}

// Both lists ordered by id, highest first (as the list shows its rows): one walk over
// both, without an index.
DownloadListChanges diffDescending(const std::vector<DownloadRowKey>& before,
                                   const std::vector<DownloadRowKey>& after) {
    DownloadListChanges changes;
    std::size_t old = 0;
    std::size_t next = 0;
    while (old < before.size() || next < after.size()) {
        // The higher id is handled first, since the other list can no longer contain it. From 9,
        // 7, 4 to 9, 8, 4, the 8 is inserted at 1, then the 7 is removed at 1.
        if (next == after.size() || (old < before.size() && before[old].id > after[next].id)) {
            changes.removed.push_back(old++);
        } else if (old == before.size() || after[next].id > before[old].id) {
            changes.inserted.push_back(next++);
        } else {
            if (before[old].task != after[next].task) {
                changes.reconfigured.push_back(next);
            }
            ++old;
            ++next;
        }
    }
    // The walk collects removals in ascending order. Highest first, removing one row does not
    // shift the positions still to come.
    std::reverse(changes.removed.begin(), changes.removed.end());
    return changes;
}

} // namespace

DownloadListChanges diffDownloadRows(const std::vector<DownloadRowKey>& before,
                                     const std::vector<DownloadRowKey>& after) {
    if (strictlyDescending(before) && strictlyDescending(after)) {
        return diffDescending(before, after);
    }
    DownloadListChanges changes;
    std::map<std::int64_t, std::size_t> beforeIndex;
    std::map<std::int64_t, std::size_t> afterIndex;
    if (!indexById(before, beforeIndex) || !indexById(after, afterIndex)) {
        changes.reset = true;
        return changes;
    }
    // Tests before it decrements, so the body sees the last position down to 0 and is skipped for
    // an empty list.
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
        // From 1, 2 to 2, 1, the 2 is found at old position 1 and then the 1 at 0, which is a step
        // back and gives a reset.
        if (!first && found->second < lastBefore) {
            return DownloadListChanges{{}, {}, {}, true};
        }
        first = false;
        lastBefore = found->second;
        // Same id but another task: the row stays and only its content has to be refreshed.
        if (before[found->second].task != after[position].task) {
            changes.reconfigured.push_back(position);
        }
    }
    return changes;
}

} // namespace vorn
