#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

/// Checks and cuts of UTF-8 text from outside (file names on disk, names in uploads).
/// Pure functions; any thread.
namespace Utf8Text {

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or stray bytes).
[[nodiscard]] bool isValid(std::string_view text);
/// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by `replacement`.
[[nodiscard]] std::string replacingInvalid(std::string_view text, char replacement);
/// The longest start of `text` (well-formed UTF-8) of at most `maxBytes` bytes that ends
/// at a character boundary.
[[nodiscard]] std::string_view prefix(std::string_view text, std::size_t maxBytes);

} // namespace Utf8Text
} // namespace vorn
