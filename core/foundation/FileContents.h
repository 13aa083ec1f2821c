#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

/// The whole contents of `file`; none when it cannot be opened or read. Any thread.
[[nodiscard]] std::optional<std::string> readFileContents(const std::filesystem::path& file);

} // namespace vorn
