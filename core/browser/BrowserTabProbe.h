#pragma once

#include "core/net/URLSession.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

class DownloadManager;

/// What a headers-only probe learnt about a link.
struct ProbeVerdict {
    /// An error came back, or the status is outside 200...299.
    bool probeFailed = false;
    /// The 2xx answer's "Content-Type", in lower case.
    std::optional<std::string> contentType = std::nullopt;
    /// The 2xx answer's file name: from "Content-Disposition" ("filename*" before
    /// "filename"), else the last path component of the URL that answered.
    std::optional<std::string> suggestedFileName = std::nullopt;

    /// The link opens as a page: the probe worked and the type is text.
    [[nodiscard]] bool isPage() const;
    bool operator==(const ProbeVerdict&) const = default;
};

/// One probe to send.
struct ProbeRequest {
    std::string url;
    /// Sent as "Referer"; see `refererFor`.
    std::optional<std::string> referer = std::nullopt;
    std::optional<std::string> userAgent = std::nullopt;
    /// The longest the probe may take in all, answer headers included.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

/// The headers-only request a browser tab sends before it lets a link that looks like a
/// file open: a GET on the download manager's default session, cancelled as soon as the
/// answer's headers are in, so no body is read. Main queue.
namespace BrowserTabProbe {

/// Sends `request` and calls `completion` on the main queue exactly once: with the
/// verdict of the answer, or a failed verdict on an error or when `timeout` passed.
void send(DownloadManager& manager, const ProbeRequest& request, std::function<void(ProbeVerdict)> completion);

/// The verdict of an answer, or of its error.
[[nodiscard]] ProbeVerdict verdict(const std::optional<net::HTTPURLResponse>& response,
                                   const std::optional<net::URLError>& error);

/// The file name a "Content-Disposition" value names ("filename*=UTF-8''…" decoded,
/// before a plain or quoted "filename="); none when it names none.
[[nodiscard]] std::optional<std::string> fileNameFromContentDisposition(std::string_view value);

/// The Referer a page sends for its requests and downloads: the page's http(s) URL
/// without user information and fragment; none for other pages (data:, about:, file:).
[[nodiscard]] std::optional<std::string> refererFor(const std::optional<std::string>& pageUrl);

/// The Referer the web engine accepts for a load of `target` that the tab starts itself,
/// under the default policy: `referer` whole to its own origin, only its origin ("/"
/// after the authority) to another one, nothing from https to http.
[[nodiscard]] std::optional<std::string> refererForNavigation(const std::optional<std::string>& referer,
                                                              std::string_view target);

} // namespace BrowserTabProbe
} // namespace vorn
