#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

/// One item of a shared folder as the sharing page shows it.
struct ShareEntry {
    std::string name;
    bool isFolder = false;
    /// Bytes; 0 for folders.
    std::uint64_t size = 0;
    /// Milliseconds since 1970 (UTC).
    std::int64_t modifiedMilliseconds = 0;

    bool operator==(const ShareEntry&) const = default;
};

/// The folders and regular files in `folder` (which lies inside `canonicalRoot`): hidden
/// names (starting with "."), names that are not UTF-8, other kinds of items and symlinks
/// that lead out of the root or nowhere are left out. Sorted by `sortShareEntries`.
/// Empty when the folder cannot be read. Any thread; blocking file-system calls.
[[nodiscard]] std::vector<ShareEntry> listShareFolder(const std::filesystem::path& canonicalRoot,
                                                      const std::filesystem::path& folder);

/// Folders first, then names in the collation of the process's locale (the common order
/// of all languages under the C locale) with numbers
/// compared by value ("file2" before "file10"); names the collation holds equal keep a
/// fixed order by their bytes. Any thread.
void sortShareEntries(std::vector<ShareEntry>& entries);

} // namespace vorn
