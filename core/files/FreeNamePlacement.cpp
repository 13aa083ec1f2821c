/*
 * Places files and folders under free names by trying candidates until the file system accepts
 * one. The three public functions differ only in the attempt they pass to firstFreeCandidate,
 * which supplies the names and interprets the errno value that comes back. No attempt checks
 * beforehand whether a name exists, since another process could take it between the check and the
 * claim.
 */
#include "core/files/FreeNamePlacement.h"

#include "core/files/UploadFileName.h"
#include "core/foundation/FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vorn {
namespace {

// A folder holding this many items of one name is not worth searching further.
constexpr unsigned long long MAX_CANDIDATES = 100000;

// Claims `target` for `temporary` without replacing anything: 0, EEXIST when it is taken,
// or another errno.
int claim(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    return renameWithoutReplacing(temporary, target).value();
}

// Calls attempt with one candidate after another; it must return 0 once it has claimed the name,
// or an errno value. If "Music" is taken, k = 0 yields EEXIST and k = 1 goes on to "Music(1)".
template <typename Attempt>
tl::expected<std::string, std::error_code> firstFreeCandidate(std::string_view name, bool isFolder, Attempt attempt) {
    for (unsigned long long k = 0; k < MAX_CANDIDATES; ++k) {
        auto candidate = numberedUploadName(name, k, isFolder);
        const int error = attempt(candidate);
        if (error == 0) {
            return candidate;
        }
        // Only a taken name is a reason to try the next one. Other errors, such as a missing
        // permission or a full disk, are returned at once instead of being repeated for each
        // candidate.
        if (error != EEXIST) {
            return tl::unexpected(std::error_code(error, std::generic_category()));
        }
    }
    return tl::unexpected(std::make_error_code(std::errc::file_exists));
}

} // namespace

tl::expected<std::string, std::error_code> moveToFreeName(const std::filesystem::path& temporary,
                                                          const std::filesystem::path& folder, std::string_view name) {
    return firstFreeCandidate(name, false,
                              [&](const std::string& candidate) { return claim(temporary, folder / candidate); });
}

tl::expected<std::string, std::error_code> moveFolderToFreeName(const std::filesystem::path& temporary,
                                                                const std::filesystem::path& folder,
                                                                std::string_view name) {
    // Folders need the no-replace rename: renaming over an empty folder would replace it.
    return firstFreeCandidate(name, true, [&](const std::string& candidate) {
        return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, (folder / candidate).c_str(), RENAME_NOREPLACE) == 0
                   ? 0
                   : errno;
    });
}

tl::expected<std::string, std::error_code> createFreeFolder(const std::filesystem::path& parent,
                                                            std::string_view name) {
    return firstFreeCandidate(name, true, [&](const std::string& candidate) {
        // mkdir reports EEXIST for whatever holds the name, a file or a link included, so those
        // also lead to the next candidate. The process umask narrows the 0777 mode.
        return ::mkdir((parent / candidate).c_str(), 0777) == 0 ? 0 : errno;
    });
}

} // namespace vorn
