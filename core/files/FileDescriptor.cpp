#include "core/files/FileDescriptor.h"

#include "core/foundation/FileHelpers.h"
#include "core/foundation/FileName.h"

namespace vorn {

FileDescriptor describeFile(const std::filesystem::path& url) {
    FileDescriptor row;
    row.url = url;
    row.name = url.filename().string();
    const auto attributes = fileAttributes(url);
    // A link whose target is missing describes itself: what it points to cannot be read.
    const bool readable = attributes && attributes->kind != FileKind::symbolicLink;
    row.isFolder = readable && attributes->kind == FileKind::directory;
    if (!row.isFolder) {
        row.ext = std::string(FileName::extension(row.name));
        if (readable) {
            row.size = attributes->size;
            row.modified = attributes->modificationDate;
        }
    }
    return row;
}

} // namespace vorn
