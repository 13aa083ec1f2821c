#pragma once

#include <tl/expected.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// Why a zip archive was not made.
struct ZipWriterError {
    enum class Code {
        /// The archive could not be created or written in full (a full disk included).
        writeFailed,
        /// No free name could be claimed for the finished archive.
        nameUnavailable,
    };
    Code code;
    std::string message;
};

/// The file name a typed zip name gives: trimmed, with ".zip" added unless it already
/// names a zip type. None when the typed name cannot be used as the file manager's prompt
/// names cannot ("", ".", "..", a "/", NUL or another control character, or a name
/// longer than 255 bytes). Any thread.
[[nodiscard]] std::optional<std::string> zipArchiveName(std::string_view typed);

/// Packs files and folders into a new zip archive (minizip, default compression). Each
/// item is stored under its own name, a folder with everything below it ("photos/",
/// "photos/a.jpg"); links are skipped. Names are marked UTF-8, entries are made by Unix
/// (their permission bits survive) with their modification dates, and an entry of 4 GiB
/// or more uses zip64. The archive is written under a temporary name in `folder` and
/// claimed as `name` (or the first free "name(k).zip") only when complete: a failed
/// write leaves nothing behind. Runs on the calling thread (the pool) and blocks it.
class ZipWriter {
public:
    ZipWriter() = delete;

    /// Returns the archive's path.
    [[nodiscard]] static tl::expected<std::filesystem::path, ZipWriterError>
    write(const std::filesystem::path& folder, std::string_view name, const std::vector<std::filesystem::path>& items);
};

} // namespace vorn
