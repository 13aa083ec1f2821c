#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

/// One listed item of a file manager folder, as a row shows it. Made by `describeFile`;
/// a plain value, any thread.
struct FileDescriptor {
    using Date = std::chrono::system_clock::time_point;

    std::filesystem::path url;
    /// `FileName::extension` of the name for a file (".bashrc" has none); "" for a folder.
    std::string ext;
    /// The last path component, byte for byte (it need not be UTF-8).
    std::string name;
    /// Bytes, for a file (0 when unreadable); 0 for a folder.
    std::uint64_t size = 0;
    bool isFolder = false;
    /// For a file, its modification date; none when unreadable, and for a folder.
    std::optional<Date> modified{};

    /// A row's identity within its folder: one item per name. Two rows with one identity
    /// are the same row; it is redrawn when they differ (`==`).
    [[nodiscard]] const std::string& identity() const { return name; }
    bool operator==(const FileDescriptor& other) const {
        return name == other.name && size == other.size && modified == other.modified && isFolder == other.isFolder;
    }
};

/// The row of the item at `url`. Links are followed; an item whose attributes cannot be
/// read (a broken link, no permission) is a file of size 0 without date.
[[nodiscard]] FileDescriptor describeFile(const std::filesystem::path& url);

} // namespace vorn
