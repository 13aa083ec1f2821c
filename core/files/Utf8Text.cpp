/*
 * Walks byte strings one UTF-8 sequence at a time with ICU's macro, to check them or replace bad
 * bytes, and cuts them at character boundaries. The cut looks only at bit patterns, so it relies
 * on well-formed input.
 */
#include "core/files/Utf8Text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vorn::Utf8Text {
namespace {

// The length of the well-formed sequence at `offset`, or 0 when the byte there starts none.
std::size_t sequenceLength(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length =
        static_cast<std::int32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max()));
    auto at = static_cast<std::int32_t>(offset);
    UChar32 character = 0;
    // Moves `at` past the sequence and makes `character` negative when it is ill-formed; for the
    // bytes C3 A9 at offset 0, `at` becomes 2.
    U8_NEXT(bytes, at, length, character);
    return character < 0 ? 0 : static_cast<std::size_t>(at) - offset;
}

} // namespace

bool isValid(std::string_view text) {
    for (std::size_t offset = 0; offset < text.size();) {
        const auto length = sequenceLength(text, offset);
        if (length == 0) {
            return false;
        }
        offset += length;
    }
    return true;
}

std::string replacingInvalid(std::string_view text, char replacement) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const auto length = sequenceLength(text, offset);
        if (length == 0) {
            result.push_back(replacement);
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E2 82 41 with '_' gives "__A".
            ++offset;
        } else {
            result.append(text.substr(offset, length));
            offset += length;
        }
    }
    return result;
}

std::string_view prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // The text is longer than maxBytes here, so text[end] exists. For 61 C3 A9 cut to 2, A9 is a
    // continuation byte, end drops to 1 and only 61 is kept.
    std::size_t end = maxBytes;
    // Continuation bytes look like 10xxxxxx; back up to the byte that starts a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

} // namespace vorn::Utf8Text
