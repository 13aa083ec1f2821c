#include "core/foundation/SafeFileName.h"

#include <algorithm>

namespace vorn {

std::string safeFileName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (std::size_t index = 0; index < name.size(); ++index) {
        const char character = name[index];
        const auto byte = static_cast<unsigned char>(character);
        if (character == '/') {
            continue;
        }
        // The bidirectional embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069)
        // would show "exe.pdf" for a name that ends in ".exe": replaced like control characters.
        if (byte == 0xE2 && index + 2 < name.size()) {
            const auto second = static_cast<unsigned char>(name[index + 1]);
            const auto third = static_cast<unsigned char>(name[index + 2]);
            if ((second == 0x80 && third >= 0xAA && third <= 0xAE) ||
                (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
                safe.push_back('_');
                index += 2;
                continue;
            }
        }
        safe.push_back(byte < 0x20 || byte == 0x7f ? '_' : character);
    }
    if (safe.empty() || safe == "." || safe == "..") {
        return "file";
    }
    return safe;
}

bool isInsideFolder(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code error;
    const auto resolvedRoot = std::filesystem::weakly_canonical(root, error);
    if (error) {
        return false;
    }
    const auto resolvedPath = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return false;
    }
    const auto [rootEnd, pathAt] =
        std::mismatch(resolvedRoot.begin(), resolvedRoot.end(), resolvedPath.begin(), resolvedPath.end());
    if (rootEnd == resolvedRoot.end()) {
        return true;
    }
    // A trailing separator of the root shows up as one empty last element.
    return std::next(rootEnd) == resolvedRoot.end() && rootEnd->empty();
}

} // namespace vorn
