#pragma once

#include <optional>
#include <string>

namespace vorn {

/// A URL as a web page reports it: its fully encoded text and its host. Pages reach any
/// scheme (data:, about:, blob:, file:), which `Url::parse` does not take, so the tab's
/// rules work on this pair instead. A plain value; any thread.
struct PageUrl {
    /// The fully encoded absolute text ("https://example.com/a%20b").
    std::string text;
    /// The host in lower case; none for URLs without one (data:, about:blank).
    std::optional<std::string> host;
    /// The scheme in lower case ("https", "data"); empty when the text has none.
    std::string scheme;

    [[nodiscard]] bool isHttp() const { return scheme == "http" || scheme == "https"; }

    bool operator==(const PageUrl&) const = default;

    /// The page URL of a stored or typed text: the scheme before the first ":", the host
    /// when the text parses as an absolute URL with an authority.
    [[nodiscard]] static PageUrl fromText(std::string text);
};

/// The kind of device the browser behaves as. A desktop is a pad: it starts in desktop
/// mode with the desktop user agent.
enum class DeviceIdiom { phone, pad };

} // namespace vorn
