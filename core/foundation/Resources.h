#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vorn {

/// The application's bundled resources (string tables, rule lists, icons, web pages).
/// They sit in a `resources` folder beside the executable when installed, and in the
/// source tree's `resources` folder in a build. Any thread.
namespace Resources {

[[nodiscard]] std::filesystem::path directory();
/// The resource `name` (a relative path such as "adrules.json"); none when it is missing.
[[nodiscard]] std::optional<std::filesystem::path> path(std::string_view name);
/// Replaces the folder that is searched (tests of a bundle without a resource); an
/// empty path restores the default.
void setDirectory(std::filesystem::path folder);

} // namespace Resources
} // namespace vorn
