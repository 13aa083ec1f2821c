#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

/// An absolute URL of the form scheme://authority/path?query#fragment, validated by
/// libcurl's URL parser. The text is kept as given (no normalisation), so an absent path
/// ("http://example.com") stays distinct from the root path ("http://example.com/").
///
/// The path helpers follow the usual URL rules: components are split at "/" in the
/// encoded path and percent-decoded afterwards, a trailing "/" does not start a new
/// component, and derived URLs keep the scheme, authority, query and fragment.
/// A decoded component may be ".." or hold a "/" (from "%2E%2E", "%2F"): callers that
/// turn one into a file name sanitise it themselves.
///
/// An immutable value; any thread.
class Url {
public:
    /// Parses an absolute URL with a scheme and "//". Text without a scheme, with
    /// whitespace or control characters, or that libcurl rejects gives none (callers
    /// then try again with "http://" in front).
    [[nodiscard]] static std::optional<Url> parse(std::string_view text);
    /// The file URL of `path`, made absolute against the current folder; every byte
    /// outside the URL path alphabet is percent-encoded.
    [[nodiscard]] static Url fileUrl(const std::filesystem::path& path);

    [[nodiscard]] const std::string& absoluteString() const { return m_string; }
    /// The scheme in lower case ("http", "file").
    [[nodiscard]] std::string scheme() const;
    /// The host name or address (without the brackets of an IPv6 address); none when the
    /// authority holds no host, as in "file:///tmp".
    [[nodiscard]] const std::optional<std::string>& host() const { return m_host; }
    /// The percent-decoded path without a trailing "/" (except the root path "/");
    /// empty when the URL has no path.
    [[nodiscard]] std::string path() const;
    /// The percent-decoded last component: "/" for the root path, "" for no path.
    [[nodiscard]] std::string lastPathComponent() const;
    /// The text after the last "." of the last component; empty for ".bashrc" or "README".
    [[nodiscard]] std::string pathExtension() const;

    /// This URL with `component` added to its path (percent-encoded; a "/" inside it
    /// stays a separator).
    [[nodiscard]] Url appendingPathComponent(std::string_view component) const;
    /// This URL without its last path component, ending in "/"; the root path and an
    /// absent path stay as they are.
    [[nodiscard]] Url deletingLastPathComponent() const;
    /// This URL without "." and the path extension of its last component.
    [[nodiscard]] Url deletingPathExtension() const;

    [[nodiscard]] bool isFileUrl() const;
    /// The file's path on disk for a file URL; empty for any other URL.
    [[nodiscard]] std::filesystem::path filePath() const;
    /// The absolute string without user name and password, for logs.
    [[nodiscard]] std::string redactedString() const;

    friend bool operator==(const Url& left, const Url& right) { return left.m_string == right.m_string; }

private:
    Url() = default;
    [[nodiscard]] std::string_view rawPath() const;
    [[nodiscard]] Url withRawPath(std::string_view rawPath) const;

    std::string m_string;
    std::size_t m_schemeLength = 0; // the scheme ends at the ":" before "//"
    std::size_t m_userInfoBegin = 0;
    std::size_t m_userInfoEnd = 0; // the user information with its "@"; empty range when none
    std::size_t m_pathBegin = 0;
    std::size_t m_pathEnd = 0;
    std::optional<std::string> m_host;
};

} // namespace vorn
