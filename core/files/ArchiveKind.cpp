/*
 * Picks the reader family for an archive path and opens a reader behind the common ArchiveReader
 * pointer. The two steps are separate: openArchiveReader takes the kind as given, so a caller may
 * fix it without asking archiveKind. Only the lzma kind looks at the path again, to choose between
 * tar, xz and 7z.
 */
#include "core/files/ArchiveKind.h"

#include "core/files/LibarchiveReader.h"
#include "core/files/LzmaFileType.h"
#include "core/files/ZipArchiveReader.h"
#include "core/foundation/UrlHelpers.h"

namespace vorn {
namespace {

// Ownership moves from the concrete reader to the base pointer, and an open error passes through
// unchanged. Deleting through the base is sound because ArchiveReader's destructor is virtual.
template <typename Reader>
tl::expected<std::unique_ptr<ArchiveReader>, ArchiveReadError>
widened(tl::expected<std::unique_ptr<Reader>, ArchiveReadError> opened) {
    if (!opened) {
        return tl::unexpected(std::move(opened.error()));
    }
    return std::unique_ptr<ArchiveReader>(std::move(*opened));
}

LibarchiveFormat formatOf(LzmaFileType type) {
    switch (type) {
    case LzmaFileType::tar:
        return LibarchiveFormat::tar;
    case LzmaFileType::xz:
        return LibarchiveFormat::xz;
    case LzmaFileType::sevenZip:
        break;
    }
    return LibarchiveFormat::sevenZip;
}

} // namespace

std::optional<ArchiveKind> archiveKind(const std::filesystem::path& archive) {
    if (isZip(archive)) {
        return ArchiveKind::zip;
    }
    if (fileExtension(archive) == "rar") {
        return ArchiveKind::rar;
    }
    if (isSevenZipFamily(archive)) {
        return ArchiveKind::lzma;
    }
    return std::nullopt;
}

tl::expected<std::unique_ptr<ArchiveReader>, ArchiveReadError> openArchiveReader(const std::filesystem::path& archive,
                                                                                 ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::zip:
        return widened(ZipArchiveReader::open(archive));
    case ArchiveKind::rar:
        return widened(LibarchiveReader::open(archive, LibarchiveFormat::rar));
    case ArchiveKind::lzma:
        break;
    }
    // The base name goes along for tar and 7z too, not just for xz.
    return widened(LibarchiveReader::open(archive, formatOf(lzmaFileType(archive)), fileBaseName(archive)));
}

} // namespace vorn
