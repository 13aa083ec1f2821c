#pragma once

#include <string>
#include <string_view>

namespace vorn {

/// `text` (UTF-8; invalid bytes read as U+FFFD) in Unicode full case folding, as UTF-16:
/// the form in which "ÄPFEL" and "äpfel", or "STRASSE" and "straße", are equal. Any thread.
[[nodiscard]] std::u16string foldCase(std::string_view text);

/// True when `part` occurs in `text` when case is ignored (both folded). An empty `part`
/// occurs in every text. Any thread.
[[nodiscard]] bool containsIgnoringCase(std::string_view text, std::string_view part);
/// The same with `part` already folded (`foldCase`), for a search over many texts.
[[nodiscard]] bool containsFolded(std::string_view text, std::u16string_view foldedPart);

} // namespace vorn
