#pragma once

#include "core/files/FileDescriptor.h"

#include <filesystem>
#include <vector>

namespace vorn {

/// What a listing keeps: every item, or the folders alone (the folder chooser).
enum class ListingContent { everything, foldersOnly };

/// The items directly inside `folder` in the file system's order, hidden ones included,
/// except the application's own work files (`isWorkFileName`). With `foldersOnly`, only
/// what is a folder once links are followed. A folder that cannot be listed (gone, not a
/// folder, no permission) gives nothing; a failure midway gives what was read so far.
/// Any thread; blocking file-system calls.
[[nodiscard]] std::vector<std::filesystem::path> listFolderContents(const std::filesystem::path& folder,
                                                                    ListingContent content);

/// `describeFile` of every item of `listFolderContents`, in the same order.
[[nodiscard]] std::vector<FileDescriptor> listFolderRows(const std::filesystem::path& folder, ListingContent content);

} // namespace vorn
