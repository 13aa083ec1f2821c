#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace vorn {

/// Removes the work files that a crash or a kill left anywhere below `root`, where the
/// listings hide them and so nobody would ever see or remove them: an upload's temporary
/// file untouched for `age` (a live upload writes its file all the time), and the partial
/// copy of an import, duplicate, move, archive or export (".NAME.partial-PID-N", a file or
/// a folder) untouched for `age` whose writing process is gone. Folder links and other
/// hidden folders are not entered. Returns how many items were removed. Any thread; walks
/// the whole tree, so not on the main queue.
std::size_t removeAbandonedWorkFiles(const std::filesystem::path& root, std::chrono::seconds age);

} // namespace vorn
