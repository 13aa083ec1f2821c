#pragma once

#include <filesystem>
#include <string>

namespace vorn::test {

/// The SHA-256 of the file at `path` in lower-case hex; empty when it cannot be read.
std::string sha256OfFile(const std::filesystem::path& path);

} // namespace vorn::test
