#include "core/foundation/UrlHelpers.h"

#include "core/foundation/CharacterBreakIterator.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace vorn {
namespace {

constexpr std::string_view UNKNOWN_MIME_TYPE = "application/octet-stream";

// The type found from the URL's MIME type, as every kind test looks it up.
std::optional<FileType> typeOf(const Url& url) {
    // The lookup goes through the MIME type, so two extensions with the same preferred MIME type
    // get the same answer. An unknown extension is looked up as "application/octet-stream".
    return TypeDatabase::typeForMimeType(mimeType(url));
}

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 c = 0;
        // U8_NEXT moves the offset past what it read and sets c negative for an ill-formed
        // sequence.
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

bool isPlainAscii(std::string_view text) {
    // Carriage return and line feed form one character together, so they leave the fast path.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') {
            return false;
        }
    }
    return true;
}

// The grapheme clusters of `text`, each in canonical composed form.
std::vector<icu::UnicodeString> characters(const icu::UnicodeString& text, icu::BreakIterator& iterator,
                                           const icu::Normalizer2& nfc) {
    std::vector<icu::UnicodeString> result;
    iterator.setText(text);
    std::int32_t start = iterator.first();
    for (std::int32_t end = iterator.next(); end != icu::BreakIterator::DONE; start = end, end = iterator.next()) {
        // The cluster is copied out of the text, so the result stays valid when the iterator is
        // given another text. If composing fails, the cluster is kept as it was.
        const icu::UnicodeString character(text, start, end - start);
        UErrorCode status = U_ZERO_ERROR;
        auto composed = nfc.normalize(character, status);
        result.push_back(U_SUCCESS(status) ? std::move(composed) : character);
    }
    return result;
}

} // namespace

std::optional<std::string> baseDomain(const Url& url) {
    const auto& host = url.host();
    if (!host) {
        return std::nullopt;
    }
    // For "a.b.c.d" the last dot is at 5 and the one before it at 3, which gives "c.d". A dot at
    // index 0 has to stop here, because last - 1 would wrap round and search the whole host again.
    const auto last = host->rfind('.');
    if (last == std::string::npos || last == 0) {
        return *host;
    }
    const auto previous = host->rfind('.', last - 1);
    return previous == std::string::npos ? *host : host->substr(previous + 1);
}

std::string fileExtension(const Url& url) {
    auto extension = url.pathExtension();
    if (!extension.empty()) {
        return extension;
    }
    // Reached only without a path extension: ".bashrc" gives "bashrc", while "README" falls
    // through to the empty result.
    const auto name = url.lastPathComponent();
    if (startsWith(name, ".")) {
        return name.substr(1);
    }
    return {};
}

std::string fileBaseName(const Url& url) {
    const auto name = url.lastPathComponent();
    std::string base;
    // A name such as ".bashrc" must not take this branch: it has no extension to remove, and its
    // leading dot would stay in the result.
    if (!url.pathExtension().empty() || !startsWith(name, ".")) {
        base = url.deletingPathExtension().lastPathComponent();
    } else {
        base = name.substr(1);
    }
    // "/" is the last component of a root path; like the others it is no usable name.
    if (base.empty() || base == "." || base == ".." || base == "/") {
        return "file";
    }
    return base;
}

std::string mimeType(const Url& url) {
    // The extension is passed on in the case it has in the URL.
    const auto type = TypeDatabase::typeForExtension(fileExtension(url));
    return std::string(type ? type->preferredMimeType() : UNKNOWN_MIME_TYPE);
}

bool conformsToType(const Url& url, UniformType kind) {
    const auto type = typeOf(url);
    return type && type->conformsTo(kind);
}

bool isMovie(const Url& url) {
    return conformsToType(url, UniformType::movie);
}
bool isAudio(const Url& url) {
    return conformsToType(url, UniformType::audio);
}
bool isImage(const Url& url) {
    return conformsToType(url, UniformType::image);
}
bool isPDF(const Url& url) {
    return conformsToType(url, UniformType::pdf);
}
bool isZip(const Url& url) {
    return conformsToType(url, UniformType::zip);
}

bool isSevenZipFamily(const Url& url) {
    const auto extension = fileExtension(url);
    if (extension == "7z" || extension == "7zip" || extension == "tar") {
        return true;
    }
    // This looks at the whole URL, query and fragment included, so "get?f=a.tar.xz" matches
    // although its path has no extension. A path that ends in ".tar.xz" would also pass the "xz"
    // test below.
    if (url.absoluteString().ends_with("tar.xz")) {
        return true;
    }
    return extension == "xz";
}

bool isArchive(const Url& url) {
    // These tests come before the general one so that "rar" and the 7z family count as archives
    // even if the database has no type for them.
    if (isZip(url) || fileExtension(url) == "rar" || isSevenZipFamily(url)) {
        return true;
    }
    return conformsToType(url, UniformType::archive);
}

bool isDownloadableFile(const Url& url) {
    if (fileExtension(url) == "rar") {
        return true;
    }
    const auto type = typeOf(url);
    // JavaScript is ruled out before the loop, so it is refused even if its type also conforms to
    // one of the kinds below.
    if (!type || type->conformsTo(UniformType::javaScript)) {
        return false;
    }
    for (const auto kind : {UniformType::image, UniformType::audio, UniformType::movie, UniformType::archive,
                            UniformType::executable, UniformType::pdf}) {
        if (type->conformsTo(kind)) {
            return true;
        }
    }
    return false;
}

// Going through a file URL keeps one set of rules for both overloads. Since fileUrl
// percent-encodes the path, a "?" or "#" in a file name stays part of the name and does not begin
// a query or fragment.
std::string fileExtension(const std::filesystem::path& path) {
    return fileExtension(Url::fileUrl(path));
}
std::string fileBaseName(const std::filesystem::path& path) {
    return fileBaseName(Url::fileUrl(path));
}
std::string mimeType(const std::filesystem::path& path) {
    return mimeType(Url::fileUrl(path));
}
bool conformsToType(const std::filesystem::path& path, UniformType kind) {
    return conformsToType(Url::fileUrl(path), kind);
}
bool isMovie(const std::filesystem::path& path) {
    return isMovie(Url::fileUrl(path));
}
bool isAudio(const std::filesystem::path& path) {
    return isAudio(Url::fileUrl(path));
}
bool isImage(const std::filesystem::path& path) {
    return isImage(Url::fileUrl(path));
}
bool isPDF(const std::filesystem::path& path) {
    return isPDF(Url::fileUrl(path));
}
bool isZip(const std::filesystem::path& path) {
    return isZip(Url::fileUrl(path));
}
bool isSevenZipFamily(const std::filesystem::path& path) {
    return isSevenZipFamily(Url::fileUrl(path));
}
bool isArchive(const std::filesystem::path& path) {
    return isArchive(Url::fileUrl(path));
}
bool isDownloadableFile(const std::filesystem::path& path) {
    return isDownloadableFile(Url::fileUrl(path));
}

bool startsWith(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) {
        return true;
    }
    // Bytes are enough when both texts are plain ASCII, and they are the only choice when either
    // is malformed. Otherwise they could mislead: "e" followed by a combining accent starts with
    // the byte "e", yet its first character is the accented letter, so the prefix "e" must not
    // match.
    if ((isPlainAscii(text) && isPlainAscii(prefix)) || !isValidUtf8(text) || !isValidUtf8(prefix)) {
        return text.starts_with(prefix);
    }
    auto* iterator = characterBreakIterator();
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (!iterator || U_FAILURE(status)) {
        return text.starts_with(prefix);
    }
    // The two calls share one iterator, so the first list has to be complete before the second
    // call sets a new text.
    const auto textCharacters = characters(icu::UnicodeString::fromUTF8(text), *iterator, *nfc);
    const auto prefixCharacters = characters(icu::UnicodeString::fromUTF8(prefix), *iterator, *nfc);
    if (prefixCharacters.size() > textCharacters.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefixCharacters.size(); ++i) {
        // Both sides are composed, so an accented letter written as one code point equals the same
        // letter written as a base and a combining mark.
        if (prefixCharacters[i] != textCharacters[i]) {
            return false;
        }
    }
    return true;
}

bool isOpenableURL(std::string_view text) {
    const auto url = Url::parse(text);
    // A host is required as well as a successful parse. Url::scheme gives lower case, so "HTTP"
    // passes the comparison below.
    if (!url || !url->host()) {
        return false;
    }
    const auto scheme = url->scheme();
    return scheme == "http" || scheme == "https";
}

bool hasScheme(std::string_view text) {
    const auto isAsciiLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isAsciiDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !isAsciiLetter(text.front())) {
        return false;
    }
    std::size_t colon = 1;
    while (colon < text.size() && (isAsciiLetter(text[colon]) || isAsciiDigit(text[colon]) || text[colon] == '+' ||
                                   text[colon] == '-' || text[colon] == '.')) {
        ++colon;
    }
    if (colon == text.size() || text[colon] != ':') {
        return false;
    }
    // "host:8080" and "host:8080/f.bin" name a port, not a scheme.
    std::size_t end = colon + 1;
    while (end < text.size() && isAsciiDigit(text[end])) {
        ++end;
    }
    const bool port =
        end > colon + 1 && (end == text.size() || text[end] == '/' || text[end] == '?' || text[end] == '#');
    return !port;
}

std::optional<std::string> openableURLFromTypedText(std::string_view text) {
    if (isOpenableURL(text)) {
        return std::string(text);
    }
    if (hasScheme(text)) {
        return std::nullopt;
    }
    std::string withScheme = "http://" + std::string(text);
    if (isOpenableURL(withScheme)) {
        return withScheme;
    }
    return std::nullopt;
}

} // namespace vorn
