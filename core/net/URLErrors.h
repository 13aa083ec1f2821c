#pragma once

#include "core/net/URLSession.h"

#include <curl/curl.h>

#include <optional>
#include <string_view>

namespace vorn::net {

/// A sentence for each error code; never holds a URL. Any thread.
[[nodiscard]] std::string_view describe(URLError::Code code);
[[nodiscard]] URLError makeURLError(URLError::Code code, std::optional<ResumeData> resumeData = std::nullopt);

/// The error code for a transfer that libcurl ended with `result`. `refusedRedirect` tells
/// an unsupported scheme of a redirect target apart from a reply libcurl refused to parse.
[[nodiscard]] URLError::Code codeForCurlResult(CURLcode result, bool refusedRedirect);

/// True for failures that mean the host could not be reached at all (no name, refused,
/// no route): a session that waits for connectivity tries again later while no network
/// is up (NetworkPath::canReach).
[[nodiscard]] bool isConnectivityFailure(CURLcode result);

} // namespace vorn::net
