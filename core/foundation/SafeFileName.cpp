#include "core/foundation/SafeFileName.h"

#include <algorithm>

namespace vorn {

std::string safeFileName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (character == '/') {
            continue;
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
