/*
 * Turns one directory into the sorted entries that the sharing page shows. listShareFolder drops
 * what must stay hidden, reads kind, size and time of the rest through stat, and has
 * sortShareEntries order the result in place.
 */
#include "core/files/ShareListing.h"

#include "core/files/SharePath.h"
#include "core/files/Utf8Text.h"
#include "core/foundation/NameCollation.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace vorn {
namespace {

std::int64_t milliseconds(const struct timespec& time) {
    // Rounds down to whole milliseconds: 5 s and 250999999 ns give 5250.
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

} // namespace

std::vector<ShareEntry> listShareFolder(const std::filesystem::path& canonicalRoot,
                                        const std::filesystem::path& folder) {
    std::vector<ShareEntry> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
        auto name = item->path().filename().string();
        if (name.starts_with('.') || !Utf8Text::isValid(name)) {
            continue;
        }
        std::error_code kindError;
        // Only a symlink can lead out of the folder, so plain items skip the costlier path
        // resolution.
        if (item->is_symlink(kindError) && !resolvesInside(canonicalRoot, item->path())) {
            continue;
        }
        struct stat info {};
        // stat follows links, so a link to a file shows its target's size and time. An item
        // deleted since the walk reached it is skipped.
        if (::stat(item->path().c_str(), &info) != 0) {
            continue;
        }
        const bool isFolder = S_ISDIR(info.st_mode);
        if (!isFolder && !S_ISREG(info.st_mode)) {
            continue;
        }
        entries.push_back(ShareEntry{std::move(name), isFolder, isFolder ? 0 : static_cast<std::uint64_t>(info.st_size),
                                     milliseconds(info.st_mtim)});
    }
    sortShareEntries(entries);
    return entries;
}

void sortShareEntries(std::vector<ShareEntry>& entries) {
    const NameCollation collation;
    std::sort(entries.begin(), entries.end(), [&](const ShareEntry& a, const ShareEntry& b) {
        if (a.isFolder != b.isFolder) {
            return a.isFolder;
        }
        const auto order = collation.compare(a.name, b.name);
        if (order != 0) {
            return order < 0;
        }
        // Without this, names the collation holds equal could change places between two listings.
        return a.name < b.name;
    });
}

} // namespace vorn
