#pragma once

#include <tl/expected.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn {

// Putting an item from outside into a folder under a name nobody else holds. Each name is
// claimed in one atomic step, so two callers at once never end on the same name and an
// existing item is never replaced. Any thread; blocking file-system calls.

/// Moves the file `temporary` (in `folder`) to `name`, or to the first free candidate of
/// `numberedUploadName` when `name` is taken. Returns the name it got; on failure the
/// error, and `temporary` is left where it was.
[[nodiscard]] tl::expected<std::string, std::error_code>
moveToFreeName(const std::filesystem::path& temporary, const std::filesystem::path& folder, std::string_view name);

/// Moves the folder `temporary` (in `folder`) to `name`, or to the first free folder
/// candidate ("Music(1)") when `name` is taken, in one atomic step per candidate. Returns
/// the name it got; on failure the error, and `temporary` is left where it was.
[[nodiscard]] tl::expected<std::string, std::error_code> moveFolderToFreeName(const std::filesystem::path& temporary,
                                                                              const std::filesystem::path& folder,
                                                                              std::string_view name);

/// Creates a folder `name` in `parent`, or the first free candidate ("Music(1)") when the
/// name is taken. Returns the name it got, or the error.
[[nodiscard]] tl::expected<std::string, std::error_code> createFreeFolder(const std::filesystem::path& parent,
                                                                          std::string_view name);

} // namespace vorn
