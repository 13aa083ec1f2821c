#pragma once

#include <tl/expected.hpp>

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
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
        /// A file or folder to pack could not be opened or read to its end.
        readFailed,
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

/// How the zip writer opens and reads the files it packs: the system's open(2) and read(2)
/// unless a test gives a reader that fails.
struct ZipFileReads {
    /// A descriptor open for reading, or -1 with errno set.
    std::function<int(const std::filesystem::path& file)> open;
    /// Up to `size` bytes into `buffer`, as read(2) does: 0 at the end, -1 with errno set.
    std::function<ssize_t(int fd, char* buffer, std::size_t size)> read;

    [[nodiscard]] static ZipFileReads system();
};

/// Packs files and folders into a new zip archive (minizip, default compression). Each
/// item is stored under its own name, a folder with everything below it ("photos/",
/// "photos/a.jpg"); links are skipped. Names are marked UTF-8, entries are made by Unix
/// (their permission bits survive) with their modification dates, and an entry of 4 GiB
/// or more uses zip64. The archive is written under a temporary name in `folder` and
/// claimed as `name` (or the first free "name(k).zip") only when complete. A file that
/// cannot be opened or read to its end, or a folder that cannot be listed, fails the whole
/// archive as a failed write does: nothing is left behind, so no archive ever lacks what
/// was asked for. Runs on the calling thread (the pool) and blocks it.
class ZipWriter {
public:
    ZipWriter() : ZipWriter(ZipFileReads::system()) {}
    explicit ZipWriter(ZipFileReads reads) : m_reads(std::move(reads)) {}

    /// Returns the archive's path.
    [[nodiscard]] tl::expected<std::filesystem::path, ZipWriterError>
    write(const std::filesystem::path& folder, std::string_view name,
          const std::vector<std::filesystem::path>& items) const;

private:
    ZipFileReads m_reads;
};

} // namespace vorn
