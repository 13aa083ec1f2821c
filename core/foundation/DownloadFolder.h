#pragma once

#include <tl/expected.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct DownloadFolderError {
    enum class Code {
        /// The chosen folder lies outside Documents, or reaches outside through a link.
        outsideDocuments,
        /// The chosen folder does not exist (or cannot be resolved).
        missing,
    };
    Code code;
    std::string message;
};

/// The folder that receives new downloads, stored in "downloadFolder" as the names of
/// the folders below Documents that lead to it (empty: Documents itself). Pure functions
/// over the paths they are given; any thread.
namespace DownloadFolder {

/// The stored form of `chosen`: its path below `documents`, both with symbolic links
/// resolved, one name per folder. Refused for a folder that does not exist or that is
/// not Documents or inside it, so a Documents spelled through a linked home still gives
/// the same names.
[[nodiscard]] tl::expected<std::vector<std::string>, DownloadFolderError>
componentsFor(const std::filesystem::path& chosen, const std::filesystem::path& documents);

/// The stored names the engine saves under: names that are not a plain folder name ("",
/// ".", "..", with a "/" or NUL) are skipped; when the folders that already exist lead
/// outside Documents through a link (or a link that leads nowhere), the list means
/// Documents itself (empty), logged. A missing folder is kept: the next download creates it.
[[nodiscard]] std::vector<std::string> usableComponents(const std::vector<std::string>& stored,
                                                        const std::filesystem::path& documents);

/// The folder that `components` name below `documents`.
[[nodiscard]] std::filesystem::path folderPath(const std::vector<std::string>& components,
                                               const std::filesystem::path& documents);

/// The settings label: `documentsTitle` for Documents itself, else the last folder name,
/// cut to its first 10 user-perceived characters, trimmed and followed by "…" when longer.
[[nodiscard]] std::string label(const std::vector<std::string>& components, std::string_view documentsTitle);

} // namespace DownloadFolder
} // namespace vorn
