#pragma once

#include <string>
#include <string_view>

namespace vorn {

/// A new random (version 4) UUID in its standard text form: 36 characters, upper-case
/// hexadecimal digits in groups of 8-4-4-4-12 joined by "-". Any thread.
[[nodiscard]] std::string makeUuidString();

/// True when `text` is a UUID in the standard 8-4-4-4-12 text form. Hexadecimal digits
/// of either case are accepted, as UUID parsers do; nothing around the 36 characters is.
[[nodiscard]] bool isUuidString(std::string_view text);

} // namespace vorn
