#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

/// Texts measured in user-perceived characters (grapheme clusters: "e" with a combining
/// accent, a flag or a family emoji each count once), as a person counts them. UTF-8
/// text; any thread.

/// The number of user-perceived characters in `text`. Bytes that are not valid UTF-8
/// count one each.
[[nodiscard]] std::size_t countUserCharacters(std::string_view text);

/// The first `count` user-perceived characters of `text` (all of it when it has no more),
/// never cut inside a character.
[[nodiscard]] std::string_view firstUserCharacters(std::string_view text, std::size_t count);

/// The longest start of `text` of at most `maxBytes` bytes that ends between two
/// user-perceived characters.
[[nodiscard]] std::string_view leadingUserCharactersWithin(std::string_view text, std::size_t maxBytes);

/// `text` without white space and line breaks at either end (Unicode white space).
[[nodiscard]] std::string_view trimWhitespace(std::string_view text);

} // namespace vorn
