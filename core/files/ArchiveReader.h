#pragma once

#include <tl/expected.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorn {

/// What an archive entry is, as its reader tells it.
enum class ArchiveEntryKind { file, folder, symbolicLink, hardLink, other };

/// One entry of an archive as stored: its name still unchecked.
struct ArchiveEntry {
    /// The stored name, converted to UTF-8 where the format says how.
    std::string name;
    ArchiveEntryKind kind = ArchiveEntryKind::file;
    /// For a hard link: the stored name of the entry it repeats.
    std::string linkTarget;
    /// The stored permission bits (only the execute bits are kept).
    std::uint32_t mode = 0644;
    /// The size the archive declares for the entry's contents, when it declares one.
    std::optional<std::uint64_t> declaredSize;
    std::optional<std::chrono::system_clock::time_point> modificationDate;
    /// The entry's contents cannot be read without a password.
    bool encrypted = false;
};

/// Why an archive or an entry cannot be read.
struct ArchiveReadError {
    enum class Code {
        /// Not an archive of the format, truncated, or failing its checks.
        damaged,
        /// The archive's contents or its list of entries are encrypted.
        password,
    };
    Code code;
    std::string message;
};

/// Reads one archive entry by entry, each entry's contents in blocks. One reader per
/// archive; owned by one thread at a time (the extraction runs it on the pool).
class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;

    /// Sizes of all entries together when the format lists them before their contents
    /// (zip's central directory); none for streamed formats.
    [[nodiscard]] virtual std::optional<std::uint64_t> declaredTotalSize() = 0;
    /// The next entry, or none after the last one.
    [[nodiscard]] virtual tl::expected<std::optional<ArchiveEntry>, ArchiveReadError> next() = 0;
    /// Reads the current entry's contents into `buffer`: the number of bytes, 0 at its end.
    [[nodiscard]] virtual tl::expected<std::size_t, ArchiveReadError> read(std::span<std::byte> buffer) = 0;
};

} // namespace vorn
