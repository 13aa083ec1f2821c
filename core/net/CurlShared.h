#pragma once

#include <curl/curl.h>

namespace vorn::net {

/// Process-wide libcurl state: the one-time global initialisation and the cookie jar that
/// every session shares (a share handle whose lock makes it safe across network threads).
/// Any thread.
namespace CurlShared {

/// Initialises libcurl once; every other call is cheap.
void ensureInitialised();
/// The share handle holding the cookie jar; never destroyed.
[[nodiscard]] CURLSH* cookieShare();
/// Empties the shared cookie jar.
void clearCookies();

} // namespace CurlShared
} // namespace vorn::net
