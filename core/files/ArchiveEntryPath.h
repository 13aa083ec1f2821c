#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vorn {

/// The place inside an extraction's target that an archive entry named `stored` gets: its
/// steps joined, "/" and "\" both separating, "." and empty steps dropped, control
/// characters and bytes that are not UTF-8 replaced by "_". None when the entry must be
/// skipped: an absolute name ("/x", "\x"), a drive ("C:x"), a ".." step anywhere, a step
/// longer than a file name may be, or nothing left. The result is relative and never
/// leaves the target by its text; links on disk are the writer's check. Any thread.
[[nodiscard]] std::optional<std::filesystem::path> archiveEntryPath(std::string_view stored);

} // namespace vorn
