#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

/// The folder names to open, one screen each, to get from `documents` down to `folder`:
/// "Documents/a/b" gives {"a", "b"}. The walk stops before the first name that is not an
/// existing folder, so a folder that went away gives its deepest existing ancestor. The
/// two paths are compared after resolving links, ".." and "." (a Documents reached
/// through a linked home is the same folder); a folder outside Documents, or Documents
/// itself, gives no name. Any thread; blocking file-system calls.
[[nodiscard]] std::vector<std::string> folderWalk(const std::filesystem::path& documents,
                                                  const std::filesystem::path& folder);

} // namespace vorn
