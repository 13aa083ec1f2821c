#pragma once

#include <string_view>

namespace vorn {

/// The extension rules of a single file name, shared by URLs and file-system paths.
/// Pure functions; any thread.
namespace FileName {

/// The text after the last "." of `name` ("a.tar.gz" gives "gz"). Empty when the name
/// has no dot, ends in a dot, or when its only dot is the first character (".bashrc").
[[nodiscard]] std::string_view extension(std::string_view name);

/// `name` without "." and its extension ("a.tar.gz" gives "a.tar"); the name itself when
/// it has no extension (".bashrc", "README").
[[nodiscard]] std::string_view deletingExtension(std::string_view name);

} // namespace FileName
} // namespace vorn
