/*
 * Walks one folder level without descending, drops unwanted entries by name and kind, and turns
 * the remaining paths into rows.
 */
#include "core/files/FileListing.h"

#include "core/foundation/FileHelpers.h"
#include "core/foundation/WorkFileName.h"

#include <system_error>

namespace vorn {

std::vector<std::filesystem::path> listFolderContents(const std::filesystem::path& folder, ListingContent content) {
    std::vector<std::filesystem::path> items;
    std::error_code error;
    // The error_code overloads report failures through error instead of throwing, and the loop
    // checks it before each use of item.
    for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
        const auto& path = item->path();
        if (isWorkFileName(path.filename().native())) {
            continue;
        }
        if (content == ListingContent::foldersOnly && !isDirectory(path)) {
            continue;
        }
        items.push_back(path);
    }
    return items;
}

std::vector<FileDescriptor> listFolderRows(const std::filesystem::path& folder, ListingContent content) {
    std::vector<FileDescriptor> rows;
    // An item deleted after the walk still gets a row, without size or date.
    for (const auto& item : listFolderContents(folder, content)) {
        rows.push_back(describeFile(item));
    }
    return rows;
}

} // namespace vorn
