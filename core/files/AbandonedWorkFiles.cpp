#include "core/files/AbandonedWorkFiles.h"

#include "core/foundation/WorkFileName.h"

#include <signal.h>

#include <cerrno>

namespace vorn {
namespace {

// Whether the process `pid` still runs (one we may not signal runs too).
bool isRunning(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

std::size_t removeAbandonedWorkFiles(const std::filesystem::path& root, std::chrono::seconds age) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code error;
    const auto cutoff = fs::file_time_type::clock::now() - age;
    fs::recursive_directory_iterator entries(root, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && entries != end; entries.increment(error)) {
        const auto& entry = *entries;
        const auto name = entry.path().filename().string();
        std::error_code ignored;
        const bool isLink = entry.is_symlink(ignored);
        const bool isFolder = !isLink && entry.is_directory(ignored);
        // Work files are hidden, and so are folders such as ".git" that hold none of
        // ours: no hidden folder is walked.
        if (isFolder && name.starts_with('.')) {
            entries.disable_recursion_pending();
        }
        if (isLink || !isWorkFileName(name) || (!isFolder && !entry.is_regular_file(ignored))) {
            continue;
        }
        const auto writer = workFileWriter(name);
        if ((writer && isRunning(*writer)) || (!writer && isFolder)) {
            continue;
        }
        const auto written = entry.last_write_time(ignored);
        if (!ignored && written < cutoff && fs::remove_all(entry.path(), ignored) > 0 && !ignored) {
            ++removed;
        }
    }
    return removed;
}

} // namespace vorn
