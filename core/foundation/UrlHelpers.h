#pragma once

#include "core/foundation/TypeDatabase.h"
#include "core/foundation/Url.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Stateless helpers on URLs, file names and strings. A file is judged by its name alone
// (extension to MIME type to kind, through TypeDatabase), never by its contents. The
// overloads on paths judge the file URL of the path. All may be called on any thread.

/// The last two labels of the host joined by "." ("a.b.c.d" gives "c.d", "localhost"
/// gives "localhost", "a.b." gives "b."); none when the URL has no host.
[[nodiscard]] std::optional<std::string> baseDomain(const Url& url);

/// The path extension; for a name that starts with "." and has no extension, the name
/// without that dot (".bashrc" gives "bashrc"); else empty.
[[nodiscard]] std::string fileExtension(const Url& url);
[[nodiscard]] std::string fileExtension(const std::filesystem::path& path);

/// The last component without its extension ("a.tar.gz" gives "a.tar"; ".bashrc" gives
/// "bashrc"); "file" when that would be empty, ".", ".." or "/".
[[nodiscard]] std::string fileBaseName(const Url& url);
[[nodiscard]] std::string fileBaseName(const std::filesystem::path& path);

/// The preferred MIME type of the type of `fileExtension`; "application/octet-stream"
/// when the type database knows none.
[[nodiscard]] std::string mimeType(const Url& url);
[[nodiscard]] std::string mimeType(const std::filesystem::path& path);

/// Whether the type of `mimeType` conforms to `kind`; false when the database knows no type.
[[nodiscard]] bool conformsToType(const Url& url, UniformType kind);
[[nodiscard]] bool conformsToType(const std::filesystem::path& path, UniformType kind);

[[nodiscard]] bool isMovie(const Url& url);
[[nodiscard]] bool isMovie(const std::filesystem::path& path);
[[nodiscard]] bool isAudio(const Url& url);
[[nodiscard]] bool isAudio(const std::filesystem::path& path);
[[nodiscard]] bool isImage(const Url& url);
[[nodiscard]] bool isImage(const std::filesystem::path& path);
[[nodiscard]] bool isPDF(const Url& url);
[[nodiscard]] bool isPDF(const std::filesystem::path& path);
[[nodiscard]] bool isZip(const Url& url);
[[nodiscard]] bool isZip(const std::filesystem::path& path);

/// A file that the 7z extractor takes: extension exactly "7z", "7zip", "tar" or "xz", or
/// an absolute string ending in "tar.xz".
[[nodiscard]] bool isSevenZipFamily(const Url& url);
[[nodiscard]] bool isSevenZipFamily(const std::filesystem::path& path);

/// An archive of any kind: a zip, extension exactly "rar", the 7z family, or a type that
/// conforms to archive.
[[nodiscard]] bool isArchive(const Url& url);
[[nodiscard]] bool isArchive(const std::filesystem::path& path);

/// Whether a link to `url` is offered for download: extension exactly "rar", or a type
/// that is not JavaScript and is an image, audio, movie, archive, executable or PDF.
/// Web pages, style sheets, plain text and other documents are not offered.
[[nodiscard]] bool isDownloadableFile(const Url& url);
[[nodiscard]] bool isDownloadableFile(const std::filesystem::path& path);

/// Whether the user-perceived characters (grapheme clusters, compared by canonical
/// equivalence) of `prefix` begin `text`. An empty prefix always matches. Text that is
/// not valid UTF-8 is compared byte by byte.
[[nodiscard]] bool startsWith(std::string_view text, std::string_view prefix);

/// Whether typed text is a URL the application can open: it parses and its scheme is
/// http or https. Text without a scheme fails (callers then try "http://" in front).
[[nodiscard]] bool isOpenableURL(std::string_view text);

/// Whether typed text begins with a scheme ("ftp:", "mailto:", "javascript:"): letters,
/// digits, "+", "-" and "." from a letter up to a ":" that does not start a port ("host:8080"
/// and "host:8080/path" have none).
[[nodiscard]] bool hasScheme(std::string_view text);

/// The URL that typed text names for a download: the text when it is openable; text
/// without a scheme with "http://" in front when that is openable; none otherwise (text
/// with another scheme is never given a second one).
[[nodiscard]] std::optional<std::string> openableURLFromTypedText(std::string_view text);

} // namespace vorn
