/*
 * Makes random UUID texts and checks the form of given ones. Both directions use the same table of
 * hyphen positions and the same length, so what is made here also passes the check. Random bits
 * come from an engine that each thread owns, so no lock is needed.
 */
#include "core/foundation/Uuid.h"

#include <array>
#include <cstdint>
#include <random>

namespace vorn {
namespace {

// Indexes in the finished 36-character text, not in the 16 bytes.
constexpr std::array<std::size_t, 4> HYPHENS = {8, 13, 18, 23};
constexpr std::size_t UUID_LENGTH = 36;

bool isHyphenPosition(std::size_t index) {
    for (const std::size_t hyphen : HYPHENS) {
        if (hyphen == index) {
            return true;
        }
    }
    return false;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Seeded once per thread from the system's entropy; identifiers need uniqueness, not secrecy.
std::mt19937_64& generator() {
    thread_local std::mt19937_64 engine([] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }());
    return engine;
}

} // namespace

std::string makeUuidString() {
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t index = 0; index < bytes.size(); index += 8) {
        std::uint64_t word = generator()();
        for (std::size_t shift = 0; shift < 8; ++shift) {
            // Each of the two 64-bit words fills eight bytes, lowest byte first.
            bytes[index + shift] = static_cast<std::uint8_t>(word >> (shift * 8));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // The top two bits become 10, so the first digit of the fourth group is 8, 9, A or B; 0xFF,
    // for example, turns into 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 10xx

    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(UUID_LENGTH);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // The length of the text so far is the index of the next character. After four bytes it is
        // 8, so a hyphen goes in before the fifth.
        if (isHyphenPosition(text.size())) {
            text.push_back('-');
        }
        text.push_back(DIGITS[bytes[index] >> 4]);
        text.push_back(DIGITS[bytes[index] & 0x0F]);
    }
    return text;
}

bool isUuidString(std::string_view text) {
    if (text.size() != UUID_LENGTH) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Only the form is checked: the version and variant digits may be any hexadecimal digit.
        if (isHyphenPosition(index) ? text[index] != '-' : !isHexDigit(text[index])) {
            return false;
        }
    }
    return true;
}

} // namespace vorn
