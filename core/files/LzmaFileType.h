#pragma once

#include <filesystem>

namespace vorn {

/// How an archive of the 7z family is read.
enum class LzmaFileType {
    /// A 7z archive.
    sevenZip,
    /// One xz-compressed file (not an archive: its one entry is the file itself).
    xz,
    /// A tar archive, compressed by any filter or not at all.
    tar,
};

/// The family reader's type for `archive`, by its extension (case-sensitive): "7z" or
/// "7zip" give 7z; "tar" and a name ending in ".tar.xz" give tar; "xz" gives xz; anything
/// else 7z. A raw "guitar.xz" stays xz. Any thread.
[[nodiscard]] LzmaFileType lzmaFileType(const std::filesystem::path& archive);

} // namespace vorn
