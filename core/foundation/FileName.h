#pragma once

#include <cstddef>
#include <string>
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

/// `name` cut to at most `maxBytes` bytes between two user-perceived characters, its
/// extension kept: the part before the extension is what shrinks ("long…name.pdf"
/// becomes "long….pdf"). An extension too long to keep with a character before it is
/// cut with the rest. `name` itself when it fits.
[[nodiscard]] std::string shortenedName(std::string_view name, std::size_t maxBytes);

} // namespace FileName
} // namespace vorn
