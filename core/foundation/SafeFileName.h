#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorn {

/// A file name taken from outside (a URL, a page, a prompt) made safe to join to a
/// folder: "/" is removed, NUL and other control characters become "_", and a name
/// that is empty, "." or ".." becomes "file". The result never leaves its folder.
/// Any thread.
[[nodiscard]] std::string safeFileName(std::string_view name);

/// True when `path` lies inside `root` (or is `root`) once both are resolved, symlinks
/// included, as far as they exist. Any thread.
[[nodiscard]] bool isInsideFolder(const std::filesystem::path& root, const std::filesystem::path& path);

} // namespace vorn
