#pragma once

#include "core/net/URLSession.h"

#include <cstdint>
#include <optional>

namespace vorn::net {

/// Checks made before a request touches the network. Pure functions, any thread.
namespace RequestCheck {

/// The reason a request cannot be sent: a URL that does not parse or has no host
/// (badURL), a scheme other than http or https (unsupportedURL), a header whose name is
/// not a token or whose value holds CR, LF or NUL (badRequest). None when it can be sent.
[[nodiscard]] std::optional<URLError::Code> problem(const URLRequest& request);

/// The first byte asked for by a "Range: bytes=N-" or "bytes=N-M" header; none without
/// one, or for a form whose first byte is not stated (a suffix or several ranges).
[[nodiscard]] std::optional<std::int64_t> requestedRangeStart(const URLRequest& request);

} // namespace RequestCheck
} // namespace vorn::net
