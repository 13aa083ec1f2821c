#include "core/files/ArchiveEntryPath.h"

#include "core/files/Utf8Text.h"
#include "core/foundation/SafeFileName.h"

#include <cctype>
#include <string>

namespace vorn {
namespace {

// The longest file name Linux file systems take.
constexpr std::size_t MAX_STEP_BYTES = 255;

bool isDrive(std::string_view stored) {
    return stored.size() >= 2 && stored[1] == ':' && std::isalpha(static_cast<unsigned char>(stored[0]));
}

} // namespace

std::optional<std::filesystem::path> archiveEntryPath(std::string_view stored) {
    if (stored.empty() || stored.front() == '/' || stored.front() == '\\' || isDrive(stored)) {
        return std::nullopt;
    }
    std::filesystem::path joined;
    while (!stored.empty()) {
        const auto separator = stored.find_first_of("/\\");
        const auto step = stored.substr(0, separator);
        stored = separator == std::string_view::npos ? std::string_view() : stored.substr(separator + 1);
        if (step.empty() || step == ".") {
            continue;
        }
        if (step == ".." || step.size() > MAX_STEP_BYTES) {
            return std::nullopt;
        }
        // Control characters and the bidirectional overrides (which would show "exe.pdf"
        // for a name that ends in ".exe") become "_", as in every name from outside.
        joined /= safeFileName(Utf8Text::replacingInvalid(step, '_'));
    }
    if (joined.empty()) {
        return std::nullopt;
    }
    return joined;
}

} // namespace vorn
