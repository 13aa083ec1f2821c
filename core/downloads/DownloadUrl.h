#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

/// What the engine reads from the URL text of a download, in one place. Any thread.
namespace DownloadUrl {

/// The host of `text`, none when it does not parse or has no host.
[[nodiscard]] std::optional<std::string> host(std::string_view text);
/// The analytics property "host": the registrable domain, or "unknown".
[[nodiscard]] std::string analyticsHost(std::string_view text);
/// The URL with its user information removed, for log lines.
[[nodiscard]] std::string forLog(std::string_view text);
/// True when the URL's file extension is exactly "m3u8" or "m3u".
[[nodiscard]] bool isPlaylist(std::string_view text);
/// True for an extension that marks a playlist saved as its link.
[[nodiscard]] bool isPlaylistExtension(std::string_view extension);

} // namespace DownloadUrl
} // namespace vorn
