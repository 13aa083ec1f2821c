/*
 * Parses, builds and edits URLs held as one string plus offsets that mark the scheme, the user
 * info and the path. parse() has libcurl check the text, but keeps the caller's spelling and works
 * out the offsets itself; fileUrl() sets them directly. Readers cut the parts out of the string,
 * and decode the path where they return plain text. Edits work on the encoded path and go through
 * withRawPath(), which keeps the query and fragment.
 */
#include "core/foundation/Url.h"

#include "core/foundation/FileName.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vorn {
namespace {

struct CurlUrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isAsciiDigit(c)) {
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

// The length of the scheme that starts `text` (RFC 3986: a letter, then letters, digits,
// "+", "-" and "."), or 0 when the text does not start with a scheme and ":".
std::size_t schemeLength(std::string_view text) {
    if (text.empty() || !isAsciiAlpha(text.front())) {
        return 0;
    }
    std::size_t length = 1;
    while (length < text.size() && (isAsciiAlpha(text[length]) || isAsciiDigit(text[length]) || text[length] == '+' ||
                                    text[length] == '-' || text[length] == '.')) {
        ++length;
    }
    return length < text.size() && text[length] == ':' ? length : 0;
}

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as control
// characters.
bool hasSpaceOrControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// Percent-decodes `raw`; "%" without two hex digits stays as it is. `offsets`, when
// given, receives for every decoded byte where its encoded form starts in `raw`.
std::string percentDecode(std::string_view raw, std::vector<std::size_t>* offsets = nullptr) {
    std::string decoded;
    decoded.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        char byte = raw[i];
        std::size_t width = 1;
        // Both digits must lie inside `raw`, so a "%" among the last two bytes is copied as it is.
        if (byte == '%' && i + 2 < raw.size()) {
            const int high = hexValue(raw[i + 1]);
            const int low = hexValue(raw[i + 2]);
            if (high >= 0 && low >= 0) {
                byte = static_cast<char>(high * 16 + low);
                width = 3;
            }
        }
        if (offsets) {
            offsets->push_back(i);
        }
        decoded.push_back(byte);
        i += width;
    }
    return decoded;
}

// Percent-encodes every byte that may not stand literally in a URL path. "/" stays a
// separator.
std::string percentEncodePath(std::string_view text) {
    // "%", "?" and "#" are missing on purpose: literal text such as "a%41" must become "a%2541" to
    // decode back to itself, and a bare "?" or "#" would end the path.
    static constexpr std::string_view ALLOWED = "-._~!$&'()*+,;=:@/";
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (isAsciiAlpha(c) || isAsciiDigit(c) || ALLOWED.find(c) != std::string_view::npos) {
            encoded.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded.push_back('%');
            encoded.push_back(HEX[byte >> 4]);
            encoded.push_back(HEX[byte & 0x0F]);
        }
    }
    return encoded;
}

// `rawPath` without its trailing slashes.
std::string_view withoutTrailingSlashes(std::string_view rawPath) {
    while (!rawPath.empty() && rawPath.back() == '/') {
        rawPath.remove_suffix(1);
    }
    return rawPath;
}

// The encoded last component of `rawPath`, trailing slashes left out.
std::string_view lastRawComponent(std::string_view rawPath) {
    const auto trimmed = withoutTrailingSlashes(rawPath);
    const auto slash = trimmed.rfind('/');
    return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

std::optional<std::string> curlHost(CURLU* handle) {
    char* text = nullptr;
    if (curl_url_get(handle, CURLUPART_HOST, &text, 0) != CURLUE_OK || !text) {
        return std::nullopt;
    }
    std::string host(text);
    curl_free(text);
    // Strips the brackets of an IPv6 host, so "[::1]" is returned as "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host.empty()) {
        return std::nullopt;
    }
    return host;
}

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    const std::size_t scheme = schemeLength(text);
    // Besides blanks, the last test refuses a NUL byte, at which c_str() below would end the text
    // early for libcurl.
    if (scheme == 0 || text.substr(scheme, 3) != "://" || hasSpaceOrControl(text)) {
        return std::nullopt;
    }
    CurlUrl handle(curl_url());
    if (!handle) {
        return std::nullopt;
    }
    const std::string owned(text);
    // The flags admit schemes libcurl does not know and stop it from resolving "." and ".." in the
    // path.
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) !=
        CURLUE_OK) {
        return std::nullopt;
    }

    Url url;
    url.m_string = owned;
    url.m_schemeLength = scheme;
    url.m_host = curlHost(handle.get());
    const std::size_t authorityBegin = scheme + 3;
    const std::size_t authorityEnd = std::min(owned.find_first_of("/?#", authorityBegin), owned.size());
    const std::string_view authority = std::string_view(owned).substr(authorityBegin, authorityEnd - authorityBegin);
    const std::size_t at = authority.rfind('@');
    url.m_userInfoBegin = authorityBegin;
    url.m_userInfoEnd = at == std::string_view::npos ? authorityBegin : authorityBegin + at + 1;
    url.m_pathBegin = authorityEnd;
    url.m_pathEnd = std::min(owned.find_first_of("?#", authorityEnd), owned.size());
    return url;
}

Url Url::fileUrl(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) {
        absolute = path;
    }
    Url url;
    url.m_string = "file://" + percentEncodePath(absolute.string());
    url.m_schemeLength = 4;
    url.m_userInfoBegin = url.m_userInfoEnd = url.m_pathBegin = 7;
    url.m_pathEnd = url.m_string.size();
    return url;
}

std::string Url::scheme() const {
    std::string scheme = m_string.substr(0, m_schemeLength);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return scheme;
}

std::string_view Url::rawPath() const {
    return std::string_view(m_string).substr(m_pathBegin, m_pathEnd - m_pathBegin);
}

// Drops trailing slashes before decoding, so "/a/b/" gives "/a/b", while a path made of slashes
// alone gives "/". An encoded "%2F" at the end survives the trimming and is decoded.
std::string Url::path() const {
    const auto raw = rawPath();
    const auto trimmed = withoutTrailingSlashes(raw);
    if (trimmed.empty()) {
        return raw.empty() ? std::string() : std::string("/");
    }
    return percentDecode(trimmed);
}

std::string Url::lastPathComponent() const {
    const auto raw = rawPath();
    if (raw.empty()) {
        return {};
    }
    if (withoutTrailingSlashes(raw).empty()) {
        return "/";
    }
    return percentDecode(lastRawComponent(raw));
}

std::string Url::pathExtension() const {
    return std::string(FileName::extension(lastPathComponent()));
}

// `rawPath` must already be encoded. It may be a view into this object's own string, since the new
// text is built in a copy. The other offsets lie at or before the path's start, so m_pathEnd is
// the one that moves.
Url Url::withRawPath(std::string_view rawPath) const {
    Url url = *this;
    url.m_string = m_string.substr(0, m_pathBegin);
    url.m_string.append(rawPath);
    url.m_string.append(m_string, m_pathEnd);
    url.m_pathEnd = m_pathBegin + rawPath.size();
    return url;
}

// Joins with exactly one added or existing slash: "/a" and "/b c" give "/a/b%20c". Slashes inside
// `component` stay separators, and an empty one just leaves the path ending in "/".
Url Url::appendingPathComponent(std::string_view component) const {
    while (!component.empty() && component.front() == '/') {
        component.remove_prefix(1);
    }
    std::string path(rawPath());
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    path += percentEncodePath(component);
    return withRawPath(path);
}

Url Url::deletingLastPathComponent() const {
    const auto trimmed = withoutTrailingSlashes(rawPath());
    if (trimmed.empty()) {
        return *this;
    }
    const auto slash = trimmed.rfind('/');
    // Keeps the slash before the removed component: "/a/b/" becomes "/a/", and "/a" becomes "/".
    return withRawPath(slash == std::string_view::npos ? std::string_view() : trimmed.substr(0, slash + 1));
}

Url Url::deletingPathExtension() const {
    const auto raw = rawPath();
    const auto component = lastRawComponent(raw);
    std::vector<std::size_t> offsets;
    const auto name = percentDecode(component, &offsets);
    const auto extension = FileName::extension(name);
    if (extension.empty()) {
        return *this;
    }
    // Cut the encoded component where the decoded "." before the extension starts, so
    // that the rest of the path keeps its own encoding.
    const std::size_t componentBegin = static_cast<std::size_t>(component.data() - raw.data());
    // Relies on the extension being the tail of `name` with its dot just before it. For
    // "/a/b%20c.txt" the name is "b c.txt"; index 7 - 3 - 1 = 3 is the dot, which starts at 5 in
    // the encoded component, so the cut is 3 + 5 = 8 and leaves "/a/b%20c".
    const std::size_t cut = componentBegin + offsets[name.size() - extension.size() - 1];
    std::string path(raw.substr(0, cut));
    // Puts back the slashes that followed the component.
    path.append(raw.substr(componentBegin + component.size()));
    return withRawPath(path);
}

bool Url::isFileUrl() const {
    return scheme() == "file";
}

std::filesystem::path Url::filePath() const {
    if (!isFileUrl()) {
        return {};
    }
    return std::filesystem::path(path());
}

std::string Url::redactedString() const {
    std::string redacted = m_string;
    // The range includes the "@". Without user info both offsets are equal and nothing is erased.
    redacted.erase(m_userInfoBegin, m_userInfoEnd - m_userInfoBegin);
    return redacted;
}

} // namespace vorn
