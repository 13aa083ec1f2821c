/*
 * Empties a storage folder in two steps that share a mark file inside it: one function writes the
 * mark, the other, when it finds the mark, deletes the folder's other entries and then the mark.
 */
#include "shell/browser/SiteDataRemoval.h"

#include "core/foundation/Debug.h"

#include <fstream>
#include <system_error>
#include <vector>

namespace vorn::shell {
namespace {

std::filesystem::path markOf(const std::filesystem::path& storage) {
    return storage / ".remove-site-data";
}

} // namespace

bool markSiteDataForRemoval(const std::filesystem::path& storage) {
    std::error_code error;
    std::filesystem::create_directories(storage, error);
    std::ofstream mark(markOf(storage));
    // A folder that could not be created shows here, as the stream then fails to open.
    return static_cast<bool>(mark << "1\n");
}

bool removeMarkedSiteData(const std::filesystem::path& storage) {
    const auto mark = markOf(storage);
    std::error_code error;
    if (!std::filesystem::exists(mark, error)) {
        return true;
    }
    // Collected before removal, because deleting while a directory_iterator runs may upset the
    // walk.
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(storage, error), end; !error && it != end; it.increment(error)) {
        if (it->path() != mark) {
            entries.push_back(it->path());
        }
    }
    // A listing that broke off keeps the mark, though the entries found so far are still removed.
    bool removedAll = !error;
    for (const auto& entry : entries) {
        std::error_code failed;
        std::filesystem::remove_all(entry, failed);
        if (failed) {
            Debug::log("Could not remove stored site data " + entry.string() + ": " + failed.message());
            removedAll = false;
        }
    }
    if (removedAll) {
        std::filesystem::remove(mark, error);
    }
    return removedAll && !error;
}

} // namespace vorn::shell
