#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vorn {

/// Hosts from which the application refuses to download: a host whose text ends with
/// one of these suffixes (a plain suffix test, so "notyoutube.com" matches too).
/// The download manager, the downloads list and the browser all use this one list.
inline constexpr std::array<std::string_view, 3> RESTRICTED_HOST_SUFFIXES = {"apple.com", "youtube.com", "youtu.be"};

/// The suffix of the hosts that serve document downloads; they may answer without
/// "Accept-Ranges" and still serve ranges.
inline constexpr std::string_view DOCUMENT_DOWNLOAD_HOST_SUFFIX = "googleusercontent.com";

/// `host` in lower case without a trailing dot: the form suffix tests compare. Any thread.
[[nodiscard]] std::string normalizedHost(std::string_view host);

/// True when `host` ends with one of the restricted suffixes, compared in its normalized
/// form (case and a trailing dot ignored). Any thread.
[[nodiscard]] bool isRestrictedHost(std::string_view host);

/// True when `host` ends with the document download suffix. Any thread.
[[nodiscard]] bool isDocumentDownloadHost(std::string_view host);

} // namespace vorn
