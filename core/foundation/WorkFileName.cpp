/*
 * Recognises the names of two kinds of hidden work files and reads the process number out of one
 * kind. Both public functions first require a leading dot, then leave the rest to the pattern
 * tests. The number is parsed only after the partial-file test has passed, since that test
 * guarantees the dash and digits the parser relies on.
 */
#include "core/foundation/WorkFileName.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vorn {
namespace {

// Empty text fails, so a missing number is not taken for a valid one. The cast is needed because
// the character tests are undefined for negative values other than EOF.
bool allOf(std::string_view text, int (*test)(int)) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

// ".NAME.partial-PID-N": NAME may itself hold dots and dashes, so the suffix is read
// from the end.
bool isPartialSibling(std::string_view name) {
    constexpr std::string_view MARK = ".partial-";
    const auto mark = name.rfind(MARK);
    // At least the leading dot and one character of NAME must come before the mark.
    // ".a.partial-12-3" has it at 2 and passes, with "12" and "3" as the numbers.
    if (mark == std::string_view::npos || mark < 2) {
        return false;
    }
    const auto numbers = name.substr(mark + MARK.size());
    const auto dash = numbers.find('-');
    return dash != std::string_view::npos && allOf(numbers.substr(0, dash), std::isdigit) &&
           allOf(numbers.substr(dash + 1), std::isdigit);
}

bool isUploadPart(std::string_view name) {
    constexpr std::string_view PREFIX = ".vorn-upload-";
    constexpr std::string_view SUFFIX = ".part";
    if (!name.starts_with(PREFIX) || !name.ends_with(SUFFIX)) {
        return false;
    }
    // The prefix ends in "-", which the suffix does not contain, so the two cannot overlap and the
    // length cannot wrap below zero.
    const auto hex = name.substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
    return hex.size() == 16 && allOf(hex, std::isxdigit);
}

} // namespace

bool isWorkFileName(std::string_view name) {
    return name.starts_with('.') && (isPartialSibling(name) || isUploadPart(name));
}

std::optional<long> workFileWriter(std::string_view name) {
    if (!name.starts_with('.') || !isPartialSibling(name)) {
        return std::nullopt;
    }
    const auto numbers = name.substr(name.rfind(".partial-") + std::string_view(".partial-").size());
    long pid = 0;
    const auto end = numbers.data() + numbers.find('-');
    const auto [at, error] = std::from_chars(numbers.data(), end, pid);
    // Digits alone do not ensure a fit: a number too large for long is reported as an error and
    // gives none.
    if (error != std::errc() || at != end) {
        return std::nullopt;
    }
    return pid;
}

} // namespace vorn
