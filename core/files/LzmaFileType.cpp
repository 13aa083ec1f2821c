/*
 * Picks the reader type from the file name alone, trying the tar names before plain "xz", since a
 * name such as "a.tar.xz" would fit both.
 */
#include "core/files/LzmaFileType.h"

#include "core/foundation/UrlHelpers.h"

namespace vorn {

LzmaFileType lzmaFileType(const std::filesystem::path& archive) {
    const auto extension = fileExtension(archive);
    if (extension == "7z" || extension == "7zip") {
        return LzmaFileType::sevenZip;
    }
    if (extension == "tar" || archive.filename().string().ends_with(".tar.xz")) {
        return LzmaFileType::tar;
    }
    if (extension == "xz") {
        return LzmaFileType::xz;
    }
    return LzmaFileType::sevenZip;
}

} // namespace vorn
