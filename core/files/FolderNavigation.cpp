/*
 * Resolves both paths, checks that the documents path leads the folder's path, and collects the
 * components that remain for as long as each is an existing folder.
 */
#include "core/files/FolderNavigation.h"

#include "core/foundation/FileHelpers.h"

#include <system_error>

namespace vorn {

std::vector<std::string> folderWalk(const std::filesystem::path& documents, const std::filesystem::path& folder) {
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(documents, error);
    if (error) {
        return {};
    }
    // weakly_canonical accepts a path whose tail does not exist, so a deleted folder still gets
    // here. If only "a" is left of "a/gone/c", the loop below adds "a", stops at "gone" and
    // returns {"a"}.
    const auto target = std::filesystem::weakly_canonical(folder, error);
    if (error) {
        return {};
    }
    // Component by component, so that "/a/bc" is not taken for a folder under "/a/b".
    auto rootPart = root.begin();
    auto targetPart = target.begin();
    for (; rootPart != root.end(); ++rootPart, ++targetPart) {
        if (rootPart->empty()) {
            break; // a trailing separator
        }
        if (targetPart == target.end() || *rootPart != *targetPart) {
            return {};
        }
    }
    std::vector<std::string> names;
    auto walked = documents;
    for (; targetPart != target.end(); ++targetPart) {
        if (targetPart->empty()) {
            continue;
        }
        walked /= *targetPart;
        if (!isDirectory(walked)) {
            break;
        }
        names.push_back(targetPart->string());
    }
    return names;
}

} // namespace vorn
