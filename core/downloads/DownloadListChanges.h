#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

/// A row of the downloads list as the list tells rows apart: by the download's id. The
/// task is kept to notice a new download that took the id of one that went away.
struct DownloadRowKey {
    std::int64_t id = 0;
    const void* task = nullptr;

    bool operator==(const DownloadRowKey&) const = default;
};

/// How to turn the rows shown into new rows without rebuilding the rows that stay: remove
/// `removed` (indices into the old rows, highest first), then insert `inserted` (indices
/// into the new rows, lowest first); the rows at `reconfigured` (indices into the new rows)
/// keep their place but now show another task with the same id. When the rows that stay
/// changed their order, or ids repeat, `reset` is set and every row is made anew.
struct DownloadListChanges {
    std::vector<std::size_t> removed;
    std::vector<std::size_t> inserted;
    std::vector<std::size_t> reconfigured;
    bool reset = false;

    [[nodiscard]] bool empty() const { return !reset && removed.empty() && inserted.empty() && reconfigured.empty(); }
};

/// The changes from `before` to `after`. Any thread.
[[nodiscard]] DownloadListChanges diffDownloadRows(const std::vector<DownloadRowKey>& before,
                                                   const std::vector<DownloadRowKey>& after);

} // namespace vorn
