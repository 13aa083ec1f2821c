#pragma once

#include "core/foundation/Url.h"

#include <filesystem>
#include <optional>

namespace vorn {

/// The stream a playlist file ("m3u", "m3u8") names: its first line that is neither empty
/// nor a "#" comment, trimmed, when that is an absolute http or https URL. None for
/// anything else (no such line, another scheme such as file:, text that is no URL, an
/// unreadable file), which is logged. Only the file's first 64 KiB are read, so a huge
/// file named like a playlist costs nothing. Any thread; blocking file read.
[[nodiscard]] std::optional<Url> playlistStreamUrl(const std::filesystem::path& file);

} // namespace vorn
