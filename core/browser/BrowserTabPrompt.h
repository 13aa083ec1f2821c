#pragma once

#include "core/services/Alert.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

/// A file the browser offers to download.
struct DownloadOffer {
    /// The absolute http(s) URL text.
    std::string url;
    std::optional<std::string> referer = std::nullopt;
    /// The name the server or page suggested; none uses the URL's last path component.
    std::optional<std::string> fileName = std::nullopt;
    /// Playing media found in the page.
    bool embedded = false;
};

/// The download prompt of a browser tab: "Download <name>?" with "Download", "Copy URL"
/// and "Cancel". Any thread; the alert's actions run on the main queue.
namespace BrowserTabPrompt {

/// The most user-perceived characters a name shows in the title.
inline constexpr int SHOWN_NAME_LENGTH = 30;

/// The one name the prompt shows (shortened) and saves (whole): the offer's name or the
/// URL's last path component, made safe for a folder.
[[nodiscard]] std::string fileName(const DownloadOffer& offer);

/// `name` itself when it has at most 30 grapheme clusters; else its first 30, trimmed of
/// white space and line breaks, followed by "…".
[[nodiscard]] std::string shownName(std::string_view name);

/// The prompt: "Download" calls `onDownload` with the whole name, "Copy URL" calls
/// `onCopyUrl` with the URL, "Cancel" does nothing. Dark style.
[[nodiscard]] Alert makeAlert(const DownloadOffer& offer, std::function<void(const std::string& fileName)> onDownload,
                              std::function<void(const std::string& url)> onCopyUrl);

} // namespace BrowserTabPrompt
} // namespace vorn
