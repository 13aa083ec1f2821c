/*
 * Converts between a chosen folder and the list of names that lead to it below Documents, and
 * checks such a list against links before it is used. componentsFor resolves both paths and
 * returns the names between them; usableComponents filters a stored list and falls back to the
 * empty one, which means Documents. folderPath and label then turn a list into a path or a display
 * text. Both checks rest on namesBelow, which expects canonical paths.
 */
#include "core/foundation/DownloadFolder.h"

#include "core/foundation/Debug.h"
#include "core/foundation/UserCharacters.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <system_error>

namespace vorn::DownloadFolder {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t LABEL_CHARACTERS = 10;

bool isPlainFolderName(std::string_view name) {
    // The explicit length 2 keeps the NUL in the searched set; without it the literal would end at
    // the "/".
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == name.npos;
}

// The names that lead from `root` down to `path` (both canonical), or none when `path`
// is not `root` or inside it.
std::optional<std::vector<std::string>> namesBelow(const fs::path& root, const fs::path& path) {
    auto rootIt = root.begin();
    auto pathIt = path.begin();
    // Compares whole names, so /home/a/Docs2 is not taken to be inside /home/a/Docs, as a string
    // prefix test would have it.
    for (; rootIt != root.end(); ++rootIt, ++pathIt) {
        if (rootIt->empty() && std::next(rootIt) == root.end()) {
            break; // a trailing separator
        }
        if (pathIt == path.end() || *rootIt != *pathIt) {
            return std::nullopt;
        }
    }
    // What remains of `path` lies below `root`; equal paths give an empty list, which is not the
    // same as none.
    std::vector<std::string> names;
    for (; pathIt != path.end(); ++pathIt) {
        if (!pathIt->empty()) {
            names.push_back(pathIt->string());
        }
    }
    return names;
}

} // namespace

tl::expected<std::vector<std::string>, DownloadFolderError> componentsFor(const fs::path& chosen,
                                                                          const fs::path& documents) {
    std::error_code error;
    const auto realDocuments = fs::canonical(documents, error);
    if (error) {
        return tl::unexpected(DownloadFolderError{DownloadFolderError::Code::missing, "Documents cannot be resolved"});
    }
    const auto realChosen = fs::canonical(chosen, error);
    // A path that resolves to something other than a folder is reported as missing too.
    if (error || !fs::is_directory(realChosen, error)) {
        return tl::unexpected(DownloadFolderError{DownloadFolderError::Code::missing,
                                                  "The folder " + chosen.string() + " does not exist"});
    }
    auto names = namesBelow(realDocuments, realChosen);
    if (!names) {
        return tl::unexpected(DownloadFolderError{DownloadFolderError::Code::outsideDocuments,
                                                  "The folder " + chosen.string() + " is outside Documents"});
    }
    return *names;
}

std::vector<std::string> usableComponents(const std::vector<std::string>& stored, const fs::path& documents) {
    // Names that could climb out or name nothing are skipped, the others kept in order.
    std::vector<std::string> names;
    std::copy_if(stored.begin(), stored.end(), std::back_inserter(names), isPlainFolderName);
    std::error_code error;
    const auto realDocuments = fs::canonical(documents, error);
    if (error) {
        return names; // Documents is created by the next download; nothing to resolve yet
    }
    // The deepest folder that exists decides: links on the way must stay inside.
    fs::path existing = documents;
    fs::path walked = documents;
    for (const auto& name : names) {
        walked /= name;
        // symlink_status does not follow the last link, so a link that leads nowhere counts as
        // existing here; canonical() below then fails on it and the list is refused.
        if (!fs::exists(fs::symlink_status(walked, error))) {
            break;
        }
        existing = walked;
    }
    // For the names a, b with only a present, a is resolved. If a links to a folder outside
    // Documents, namesBelow gives none and the whole list is dropped.
    const auto realExisting = fs::canonical(existing, error);
    if (error || !namesBelow(realDocuments, realExisting)) {
        Debug::log("The download folder leads outside Documents; downloading into Documents");
        return {};
    }
    return names;
}

fs::path folderPath(const std::vector<std::string>& components, const fs::path& documents) {
    fs::path folder = documents;
    for (const auto& name : components) {
        folder /= name;
    }
    return folder;
}

std::string label(const std::vector<std::string>& components, std::string_view documentsTitle) {
    if (components.empty()) {
        return std::string(documentsTitle);
    }
    const std::string_view last = components.back();
    if (countUserCharacters(last) <= LABEL_CHARACTERS) {
        return std::string(last);
    }
    // Trimming avoids a gap before the ellipsis: "Recording 2024" is cut to "Recording " and shown
    // as "Recording…".
    return std::string(trimWhitespace(firstUserCharacters(last, LABEL_CHARACTERS))) + "\u2026";
}

} // namespace vorn::DownloadFolder
