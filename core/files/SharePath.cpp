/*
 * Maps the path text of a request to a real item under the shared root. The text is checked step
 * by step first, then the file system resolves it and the result is checked again, because a
 * symlink can lead out of the root although its name looks harmless.
 */
#include "core/files/SharePath.h"

#include "core/foundation/SafeFileName.h"

#include <system_error>

namespace vorn {

bool resolvesInside(const std::filesystem::path& canonicalRoot, const std::filesystem::path& path) {
    std::error_code error;
    const auto real = std::filesystem::canonical(path, error);
    return !error && isInsideFolder(canonicalRoot, real);
}

std::optional<SharePath> resolveSharePath(const std::filesystem::path& canonicalRoot, std::string_view requested,
                                          SharePathKind kind) {
    if (requested.find('\0') != std::string_view::npos || requested.starts_with('/')) {
        return std::nullopt;
    }
    SharePath result;
    auto joined = canonicalRoot;
    while (!requested.empty()) {
        const auto separator = requested.find('/');
        const auto step = requested.substr(0, separator);
        // Cuts off one step per round: "a//b/" yields "a", "" and "b", and the empty one is
        // skipped, so relative becomes "a/b".
        requested = separator == std::string_view::npos ? std::string_view() : requested.substr(separator + 1);
        if (step.empty()) {
            continue;
        }
        // "..", and hidden items: the listing leaves them out, so they are not shared.
        if (step.starts_with('.')) {
            return std::nullopt;
        }
        joined /= std::string(step);
        result.relative.append(result.relative.empty() ? "" : "/").append(step);
    }
    std::error_code error;
    // canonical fails for an item that does not exist, so a missing name ends here as well.
    result.absolute = std::filesystem::canonical(joined, error);
    if (error || !isInsideFolder(canonicalRoot, result.absolute)) {
        return std::nullopt;
    }
    const auto status = std::filesystem::status(result.absolute, error);
    const bool kindMatches = kind == SharePathKind::folder ? std::filesystem::is_directory(status)
                                                           : std::filesystem::is_regular_file(status);
    if (error || !kindMatches) {
        return std::nullopt;
    }
    return result;
}

} // namespace vorn
