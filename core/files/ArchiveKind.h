#pragma once

#include "core/files/ArchiveReader.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace vorn {

/// The reader families of the file manager's extraction.
enum class ArchiveKind { zip, rar, lzma };

/// The family that extracts `archive`, the first that applies: a zip type, the extension
/// "rar" exactly (capitals are not taken), the 7z family. None for anything else. Any thread.
[[nodiscard]] std::optional<ArchiveKind> archiveKind(const std::filesystem::path& archive);

/// Opens `archive` with the reader of `kind` (the 7z family by `lzmaFileType`; an xz
/// file's one entry is named after the archive without its extension). Any thread.
[[nodiscard]] tl::expected<std::unique_ptr<ArchiveReader>, ArchiveReadError>
openArchiveReader(const std::filesystem::path& archive, ArchiveKind kind);

} // namespace vorn
