/*
 * Turns the rows of the text list into one look-up function each and into a constant table of the
 * same rows, then offers the step that puts values into a looked-up text. A caller first gets a
 * text from its function and then passes it to `fillPlaceholders`, because the stored string still
 * holds its braces and is shared by all callers.
 */
#include "core/foundation/Localized.h"

#include "core/foundation/StringTable.h"

namespace vorn {

// Each text is a function-local constant: the first call looks it up (exactly once, also
// when several threads call at the same moment) and later calls return it without a lock.
#define VORN_DEFINE_LOCALIZED_TEXT(name, key, comment)                                                                 \
    const std::string& Localized::name() {                                                                             \
        static const std::string text = StringTable::shared().text(key);                                               \
        return text;                                                                                                   \
    }
// Defines one function per row, so a row added to the list needs no code here. The key alone
// decides the look-up; the translators' note is dropped in this expansion and reaches the program
// only through `all`.
VORN_LOCALIZED_TEXTS(VORN_DEFINE_LOCALIZED_TEXT)
#undef VORN_DEFINE_LOCALIZED_TEXT

std::span<const LocalizedText> Localized::all() {
// The trailing comma separates the rows as array elements, and `#name` turns the member name into
// a string, so the row `paused` gives {"paused", "Paused", "", its note}.
#define VORN_LIST_LOCALIZED_TEXT(name, key, comment) LocalizedText{#name, key, "", comment},
    // Static storage keeps the array alive after the return, which the span needs, and its views
    // point into string literals. Being constant, the table can be read without looking up a
    // single text.
    static constexpr LocalizedText TEXTS[] = {VORN_LOCALIZED_TEXTS(VORN_LIST_LOCALIZED_TEXT)};
#undef VORN_LIST_LOCALIZED_TEXT
    return TEXTS;
}

// Walks the text from left to right and either copies one byte or swaps in a value, never looking
// back at what it has written. "Download {filename}?" with "a.zip" copies 9 bytes, jumps from
// position 9 to 19 over the placeholder and copies the "?", giving "Download a.zip?". A
// placeholder that has no entry in `values` stays in the result as it is, and an empty text gives
// an empty string.
std::string fillPlaceholders(std::string_view text,
                             std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string filled;
    // Only a first estimate: the string still grows when the values are longer than their
    // placeholders.
    filled.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        bool replaced = false;
        // The first match in list order wins. If one placeholder is the beginning of another, the
        // longer one has to come first in the list, or it is never matched.
        for (const auto& [placeholder, value] : values) {
            // An empty placeholder would match everywhere without moving `position`, and the loop
            // would never end, so it is skipped.
            if (!placeholder.empty() && text.substr(position).starts_with(placeholder)) {
                filled.append(value);
                // Moves past the placeholder in the source text, not past the value, which is why
                // braces inside a value are never examined.
                position += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // Copying byte by byte keeps multi-byte UTF-8 characters intact, since their bytes
            // arrive in the same order.
            filled.push_back(text[position]);
            ++position;
        }
    }
    return filled;
}

} // namespace vorn
