#include "core/foundation/CaseFolding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>

namespace vorn {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char16_t asciiLower(char c) {
    return static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

constexpr UChar32 REPLACEMENT_CHARACTER = 0xFFFD;

std::u16string toUtf16(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 2)) {
        text = text.substr(0, static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 2));
    }
    const auto length = static_cast<int32_t>(text.size());
    // A UTF-8 text never needs more UTF-16 units than it has bytes.
    std::u16string result(text.size(), u'\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(result.data(), length, &written, text.data(), length, REPLACEMENT_CHARACTER, nullptr, &status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
    return result;
}

} // namespace

std::u16string foldCase(std::string_view text) {
    // Most URLs and titles are ASCII, whose folding is plain lower case; the SQL search
    // folds every row, so this path is worth its few lines.
    if (isAscii(text)) {
        std::u16string folded(text.size(), u'\0');
        std::transform(text.begin(), text.end(), folded.begin(), asciiLower);
        return folded;
    }
    const std::u16string source = toUtf16(text);
    if (source.empty()) {
        return source;
    }
    const auto sourceLength = static_cast<int32_t>(source.size());
    // Full folding can grow a text ("ß" becomes "ss"); the first call measures.
    std::u16string folded(source.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), source.data(), sourceLength,
                                   U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        folded.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = u_strFoldCase(folded.data(), length, source.data(), sourceLength, U_FOLD_CASE_DEFAULT, &status);
    }
    if (U_FAILURE(status)) {
        return source;
    }
    folded.resize(static_cast<std::size_t>(length));
    return folded;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return containsFolded(text, foldCase(part));
}

bool containsFolded(std::string_view text, std::u16string_view foldedPart) {
    if (isAscii(text)) {
        // An ASCII text folds unit for unit; search it in place without a copy.
        return std::search(text.begin(), text.end(), foldedPart.begin(), foldedPart.end(),
                           [](char c, char16_t unit) { return asciiLower(c) == unit; }) != text.end() ||
               foldedPart.empty();
    }
    return foldCase(text).find(foldedPart) != std::u16string::npos;
}

} // namespace vorn
