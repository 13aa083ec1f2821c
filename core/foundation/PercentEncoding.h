#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Percent-encoding of query texts and strict decoding. Stateless; any thread. Encoded
// bytes use upper-case hexadecimal digits ("%2B").

/// `text` as the value of one query item: every byte outside the letters, digits and
/// "-._~!$'()*,/:;?@" is encoded, so "&", "=", "+", "#", "%" and a space (as "%20") can no
/// longer end or change the item. "C++" gives "C%2B%2B", "a&b=c" gives "a%26b%3Dc".
[[nodiscard]] std::string encodeQueryItemValue(std::string_view text);

/// `text` with every byte encoded that a query cannot hold at all: the letters, digits
/// and "-._~!$&'()*+,/:;=?@" stay; a space, "#", "%" and every byte outside ASCII do not.
[[nodiscard]] std::string encodeQueryAllowed(std::string_view text);

/// `text` with its percent-escapes decoded; none when an escape lacks two hexadecimal
/// digits or the decoded bytes are no valid UTF-8.
[[nodiscard]] std::optional<std::string> decodePercentStrict(std::string_view text);

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
[[nodiscard]] bool isValidUtf8(std::string_view text);

/// The longest start of `text` of at most `maxBytes` bytes that does not cut a UTF-8
/// character in two.
[[nodiscard]] std::string_view utf8PrefixOfAtMost(std::string_view text, std::size_t maxBytes);

} // namespace vorn
