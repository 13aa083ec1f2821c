/*
 * Counts, cuts and trims UTF-8 text without splitting a user-perceived character. The counting and
 * cutting functions share one walk that reports the byte offset where each character ends, and
 * their callbacks decide when to stop. Trimming works on single code points instead and needs no
 * break iterator. The functions that return text give views into the caller's bytes, so those
 * bytes must outlive the result.
 */
#include "core/foundation/UserCharacters.h"

#include "core/foundation/CharacterBreakIterator.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace vorn {
namespace {

// Lets unique_ptr close the UText on each way out of the walk, early returns included.
struct UTextClose {
    void operator()(UText* text) const { utext_close(text); }
};

// Calls `visit(end)` with the byte offset after each character, in order, until it
// returns false. Falls back to one character per byte when ICU cannot help.
template <typename Visit> void forEachCharacterEnd(std::string_view text, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextClose> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
    auto* iterator = characterBreakIterator();
    if (U_FAILURE(status) || !iterator) {
        for (std::size_t end = 1; end <= text.size(); ++end) {
            if (!visit(end)) {
                return;
            }
        }
        return;
    }
    iterator->setText(utext.get(), status);
    if (U_FAILURE(status)) {
        return;
    }
    // The first boundary is offset 0, which ends no character, so it is not reported. Empty text
    // therefore leads to no visit.
    iterator->first();
    for (auto end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
        if (!visit(static_cast<std::size_t>(end))) {
            return;
        }
    }
}

} // namespace

std::size_t countUserCharacters(std::string_view text) {
    std::size_t count = 0;
    forEachCharacterEnd(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string_view firstUserCharacters(std::string_view text, std::size_t count) {
    // The callback raises its counter before comparing, so a count of 0 would never match and the
    // whole text would come back.
    if (count == 0) {
        return text.substr(0, 0);
    }
    std::size_t length = text.size();
    std::size_t seen = 0;
    forEachCharacterEnd(text, [&](std::size_t end) {
        if (++seen == count) {
            length = end;
            return false;
        }
        return true;
    });
    return text.substr(0, length);
}

std::string_view leadingUserCharactersWithin(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t length = 0;
    forEachCharacterEnd(text, [&](std::size_t end) {
        // Ends only grow, so the first one past the limit settles the result. With "a", then "e"
        // and a two-byte accent, the ends are 1 and 4, and a limit of 3 gives "a". If the first
        // character is already too long, the result is empty.
        if (end > maxBytes) {
            return false;
        }
        length = end;
        return true;
    });
    return text.substr(0, length);
}

// ICU's UTF-8 macros use C casts inside.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
std::string_view trimWhitespace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < size) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, size, c);
        // An ill-formed byte counts as content and stops the trimming.
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        start = next;
    }
    std::int32_t end = size;
    // Going backwards stops at start, so text of white space alone, where start has reached size,
    // gives an empty view.
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}
#pragma GCC diagnostic pop

} // namespace vorn
