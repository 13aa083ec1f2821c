#pragma once

#include <filesystem>
#include <string_view>

namespace vorn {

/// Writes `contents` to a temporary file beside `destination`, flushes it to disk and
/// renames it over `destination`, so readers see the old file or the new one, never a
/// part. False on any failure (the temporary file is removed then). Any thread.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& destination, std::string_view contents);

/// A name beside `destination` for a file that is written and then renamed into place.
[[nodiscard]] std::filesystem::path temporarySibling(const std::filesystem::path& destination);

} // namespace vorn
