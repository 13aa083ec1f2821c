/*
 * Compares, finds and checks header fields byte by byte, independent of the locale.
 */
#include "core/net/HeaderFields.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace vorn::net::HeaderFields {
namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isTokenCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // strchr also matches the terminating NUL of its list, so NUL has to be excluded first.
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

} // namespace

bool namesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> find(const HeaderList& headers, std::string_view name) {
    for (const auto& [fieldName, value] : headers) {
        if (namesEqual(fieldName, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> parseNonNegative(std::string_view text) {
    // from_chars would accept a leading minus, so the first character must be a digit.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "12a" stops before the end and a number above the 64-bit range reports an error; both give
    // none, not a partial value.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

bool isSendable(std::string_view name, std::string_view value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), isTokenCharacter)) {
        return false;
    }
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace vorn::net::HeaderFields
