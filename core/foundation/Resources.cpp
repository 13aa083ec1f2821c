/*
 * Finds bundled resources by trying the override folder, then the one beside the executable, then
 * the source tree's. The choice is made afresh on each lookup, so a new override applies from the
 * next call.
 */
#include "core/foundation/Resources.h"

#include "BuildConfig.h"

#include <mutex>

namespace vorn::Resources {
namespace {

std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& overrideFolder() {
    static auto* folder = new std::filesystem::path();
    return *folder;
}

std::filesystem::path besideExecutable() {
    std::error_code error;
    // The link names the running program's file: /opt/app/bin/tool gives /opt/app/bin/resources.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path() / "resources";
}

} // namespace

std::filesystem::path directory() {
    {
        // The lock covers only the override and is released before the file system is queried.
        std::lock_guard lock(overrideMutex());
        if (!overrideFolder().empty()) {
            return overrideFolder();
        }
    }
    std::error_code error;
    if (auto installed = besideExecutable(); !installed.empty() && std::filesystem::is_directory(installed, error)) {
        return installed;
    }
    return build::SOURCE_RESOURCES_DIR;
}

std::optional<std::filesystem::path> path(std::string_view name) {
    auto candidate = directory() / std::filesystem::path(name);
    std::error_code error;
    // A folder of that name does not count, and a failed check gives none instead of throwing.
    if (std::filesystem::is_regular_file(candidate, error)) {
        return candidate;
    }
    return std::nullopt;
}

void setDirectory(std::filesystem::path folder) {
    std::lock_guard lock(overrideMutex());
    overrideFolder() = std::move(folder);
}

} // namespace vorn::Resources
