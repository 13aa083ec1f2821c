#pragma once

#include "core/files/ArchiveReader.h"

#include <filesystem>
#include <memory>

namespace vorn {

/// Reads a zip archive (minizip over zlib) where it lies. Names are UTF-8 when the entry's
/// flag bit 11 says so or when they are valid UTF-8, else CP437; an entry with flag bit 0
/// is encrypted. A zip link mode, a device or a FIFO mode is told as such, so the
/// extraction can skip it. One thread at a time.
class ZipArchiveReader final : public ArchiveReader {
public:
    /// Opens the archive; `damaged` when it is not a zip file.
    [[nodiscard]] static tl::expected<std::unique_ptr<ZipArchiveReader>, ArchiveReadError>
    open(const std::filesystem::path& archive);
    ~ZipArchiveReader() override;

    std::optional<std::uint64_t> declaredTotalSize() override;
    tl::expected<std::optional<ArchiveEntry>, ArchiveReadError> next() override;
    tl::expected<std::size_t, ArchiveReadError> read(std::span<std::byte> buffer) override;

private:
    explicit ZipArchiveReader(void* handle);
    void* m_handle;
    bool m_started = false;
    bool m_fileOpen = false;
};

} // namespace vorn
