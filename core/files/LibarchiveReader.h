#pragma once

#include "core/files/ArchiveReader.h"

#include <filesystem>
#include <memory>

namespace vorn {

/// The formats read through libarchive.
enum class LibarchiveFormat {
    /// RAR 4 and RAR 5 (neither encrypted nor split into volumes).
    rar,
    sevenZip,
    /// tar with any compression filter.
    tar,
    /// One compressed file; its one entry is named `rawEntryName`. A file that no
    /// filter decompresses is damaged (it would otherwise be copied as it is).
    xz,
};

/// Reads an archive through libarchive, straight from its file. One thread at a time.
class LibarchiveReader final : public ArchiveReader {
public:
    /// Opens `archive` as `format`; `damaged` when it cannot be opened as one.
    [[nodiscard]] static tl::expected<std::unique_ptr<LibarchiveReader>, ArchiveReadError>
    open(const std::filesystem::path& archive, LibarchiveFormat format, std::string rawEntryName = {});
    ~LibarchiveReader() override;

    std::optional<std::uint64_t> declaredTotalSize() override { return std::nullopt; }
    tl::expected<std::optional<ArchiveEntry>, ArchiveReadError> next() override;
    tl::expected<std::size_t, ArchiveReadError> read(std::span<std::byte> buffer) override;

private:
    LibarchiveReader(void* handle, LibarchiveFormat format, std::string rawEntryName);
    [[nodiscard]] ArchiveReadError lastError(std::string_view what) const;

    void* m_handle;
    LibarchiveFormat m_format;
    std::string m_rawEntryName;
};

} // namespace vorn
