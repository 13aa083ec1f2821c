/*
 * Encodes text for URL queries, decodes it strictly and checks or cuts UTF-8 on character borders.
 * Both encoders share one byte-by-byte loop and differ only in the punctuation they keep. The
 * decoder resolves the escapes first and then validates the whole result, because one character
 * may be spread over several escapes.
 */
#include "core/foundation/PercentEncoding.h"

#include <cstdint>

namespace vorn {
namespace {

constexpr const char* HEX = "0123456789ABCDEF";

bool isAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string encodeKeeping(std::string_view text, std::string_view keptPunctuation) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (isAsciiAlphanumeric(c) || keptPunctuation.find(c) != std::string_view::npos) {
            encoded.push_back(c);
        } else {
            // Made unsigned first, since a negative char would give a negative index into the
            // digits. Byte 0xC3 splits into 12 and 3 and gives "%C3".
            const auto byte = static_cast<std::uint8_t>(c);
            encoded.push_back('%');
            encoded.push_back(HEX[byte >> 4]);
            encoded.push_back(HEX[byte & 0x0F]);
        }
    }
    return encoded;
}

// Accepts both letter cases; -1 marks a character that is no digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isContinuationByte(char c) {
    return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80;
}

} // namespace

std::string encodeQueryItemValue(std::string_view text) {
    return encodeKeeping(text, "-._~!$'()*,/:;?@");
}

std::string encodeQueryAllowed(std::string_view text) {
    return encodeKeeping(text, "-._~!$&'()*+,/:;=?@");
}

std::optional<std::string> decodePercentStrict(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded.push_back(text[index]);
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2 and is refused at index 0, "%41"
        // has size 3 and passes.
        if (index + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[index + 1]);
        const int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits; the loop steps past the percent sign. Decoded bytes are not
        // scanned again, so "%2541" gives "%41".
        index += 2;
    }
    if (!isValidUtf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

bool isValidUtf8(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[index]);
        std::size_t length = 0;
        std::uint32_t value = 0;
        // The smallest value that needs this sequence length. C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            ++index;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte without a lead, or a lead of 0xF8 and above.
            return false;
        }
        if (index + length > text.size()) {
            return false;
        }
        for (std::size_t offset = 1; offset < length; ++offset) {
            if (!isContinuationByte(text[index + offset])) {
                return false;
            }
            value = (value << 6) | (static_cast<std::uint8_t>(text[index + offset]) & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        index += length;
    }
    return true;
}

std::string_view utf8PrefixOfAtMost(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // The byte at `end` is the first one left out. While it continues a character, the cut moves
    // back to that character's lead: a two-byte character after "a", cut at 2, leaves "a".
    std::size_t end = maxBytes;
    while (end > 0 && isContinuationByte(text[end])) {
        --end;
    }
    return text.substr(0, end);
}

} // namespace vorn
