#pragma once

#include <tl/expected.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn {

// Stateless helpers on files. None holds state or a lock; all may be called on any thread.

enum class FileKind { regular, directory, symbolicLink, other };

/// What the file system says about an item. Symbolic links are followed; a link whose
/// target is missing describes the link itself.
struct FileAttributes {
    FileKind kind = FileKind::other;
    bool isSymbolicLink = false;
    std::uint64_t size = 0;
    std::chrono::system_clock::time_point modificationDate;
    std::filesystem::perms permissions = std::filesystem::perms::none;
};

/// The attributes of the item at `path`; none when they cannot be read.
[[nodiscard]] std::optional<FileAttributes> fileAttributes(const std::filesystem::path& path);
/// The size attribute of the item at `path`; 0 when the attributes cannot be read.
[[nodiscard]] std::uint64_t fileSize(const std::filesystem::path& path);
/// The size attribute as a signed count; 0 when the attributes cannot be read.
[[nodiscard]] std::int64_t fileSizeInBytes(const std::filesystem::path& path);
/// Whether the item at `path` is a folder (links followed); false when that cannot be read.
[[nodiscard]] bool isDirectory(const std::filesystem::path& path);
/// The bytes an ordinary user may still write on the disk that holds `path`; none when the
/// disk cannot be asked.
[[nodiscard]] std::optional<std::uint64_t> freeDiskBytes(const std::filesystem::path& path);

/// Removes the item at `path` if there is one; a failure is ignored (a leftover that
/// cannot go is no error for the caller).
void removeQuietly(const std::filesystem::path& path);

/// The k-th candidate beside a taken folder name: "Music" and 1 give "Music(1)".
[[nodiscard]] std::string numberedFolderName(std::string_view name, unsigned long long k);
/// The k-th candidate beside a taken file name, the counter before the extension:
/// "song.mp3" and 2 give "song(2).mp3", ".bashrc" and 1 give ".bashrc(1)".
[[nodiscard]] std::string numberedFileName(std::string_view name, unsigned long long k);

/// Renames `from` to `to` unless an item exists at `to`, in one atomic step
/// (`renameat2` with `RENAME_NOREPLACE`; on a file system without it, the name is
/// reserved by an exclusive create first). No error on success; `errc::file_exists` when
/// `to` is taken, another error otherwise; `from` stays where it was on any error.
[[nodiscard]] std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                                     const std::filesystem::path& to);

/// `folder` itself when nothing exists at its path, else the first free name beside it of
/// the form name(k), k = 1, 2, ... ("Music" gives "Music(1)"). Any item counts as taken,
/// a symbolic link whose target is missing included. The name is not reserved: two
/// callers asking at once may get the same one.
[[nodiscard]] std::filesystem::path uniqueFolderURL(const std::filesystem::path& folder);
/// `file` itself when nothing exists at its path, else the first free name beside it of
/// the form base(k).ext, with the path's own extension ("song.mp3" gives "song(1).mp3",
/// "archive.tar.gz" gives "archive.tar(1).gz", ".bashrc" gives ".bashrc(1)").
[[nodiscard]] std::filesystem::path uniqueFileURL(const std::filesystem::path& file);

/// A failed file operation: a domain from FileErrorDomain, a code (an errno value, or -1)
/// and a description for logs.
struct FileError {
    std::string domain;
    int code = 0;
    std::string description;
};

namespace FileErrorDomain {
/// The source could not be opened (code -1); nothing was touched.
inline constexpr std::string_view FILE_DOES_NOT_EXIST = "file does not exist";
/// The source could not be read in full (code: errno).
inline constexpr std::string_view READ_FAILED = "file read failed";
/// The destination could not be opened or written in full, a full disk included (code: errno).
inline constexpr std::string_view WRITE_FAILED = "file write failed";
} // namespace FileErrorDomain

/// Appends the bytes of `source` to `destination` (created when missing) in blocks of
/// `blockSize` bytes, adding each block's size to `runningCount` and calling `progress`
/// (when set) with runningCount / total held to 0...1 (a total of 0 gives 1 once bytes
/// were counted, 0 before); an empty source reports the current value once. Then deletes
/// `source` (a failure to delete is ignored) and logs "Merged " and the source's path.
///
/// Fails with FILE_DOES_NOT_EXIST (code -1) when the source cannot be opened. Fails with
/// READ_FAILED or WRITE_FAILED when a block cannot be read or written in full; then the
/// destination is cut back to its former length where the file system allows it, the
/// source is kept and nothing is logged. The source is deleted only
/// once all of its bytes are on the destination's disk.
///
/// Runs on the caller's thread and blocks it for the whole copy; holds at most one buffer
/// of `blockSize` bytes (the kernel copies between files directly where it can).
[[nodiscard]] tl::expected<void, FileError>
appendFileContents(const std::filesystem::path& source, std::size_t blockSize, const std::filesystem::path& destination,
                   std::int64_t& runningCount, const std::function<void(float)>& progress, std::int64_t total);

} // namespace vorn
