/*
 * Splits a file name at its last dot and shortens it without losing the extension; the shortening
 * step uses the two splitting functions, so all three agree on what counts as an extension.
 */
#include "core/foundation/FileName.h"

#include "core/foundation/UserCharacters.h"

namespace vorn::FileName {

std::string_view extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return name.substr(dot + 1);
}

std::string_view deletingExtension(std::string_view name) {
    const auto suffix = extension(name);
    // An empty suffix also covers a name that ends in a dot, so "a." comes back whole, with its
    // dot.
    if (suffix.empty()) {
        return name;
    }
    return name.substr(0, name.size() - suffix.size() - 1);
}

std::string shortenedName(std::string_view name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) {
        return std::string(name);
    }
    const auto suffix = extension(name);
    const auto stem = deletingExtension(name);
    // The strict comparison leaves at least one byte for the stem and keeps the unsigned
    // subtraction below from wrapping. With "abcdef.pdf" and a limit of 8, 3 + 1 < 8 holds, the
    // stem gets 4 bytes and the result is "abcd.pdf".
    if (!suffix.empty() && suffix.size() + 1 < maxBytes) {
        const auto kept = leadingUserCharactersWithin(stem, maxBytes - suffix.size() - 1);
        // If not even the first character of the stem fits, joining would give ".pdf", a name that
        // `extension` reads as having no extension, so the whole name is cut instead.
        if (!kept.empty()) {
            return std::string(kept) + "." + std::string(suffix);
        }
    }
    return std::string(leadingUserCharactersWithin(name, maxBytes));
}

} // namespace vorn::FileName
