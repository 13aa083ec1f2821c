/*
 * Splits a text into scheme and host, keeping the text even when it does not parse.
 */
#include "core/browser/PageUrl.h"

#include "core/downloads/RestrictedHosts.h"
#include "core/foundation/Url.h"

#include <algorithm>
#include <cctype>

namespace vorn {

PageUrl PageUrl::fromText(std::string text) {
    PageUrl url;
    // Taken without the parser, so "data:text/html,x" gets the scheme "data" though it has no
    // host.
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        url.scheme = text.substr(0, colon);
        std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    if (const auto parsed = Url::parse(text); parsed && parsed->host() && !parsed->host()->empty()) {
        url.host = normalizedHost(*parsed->host());
    }
    // Moved last, since both steps above read `text`.
    url.text = std::move(text);
    return url;
}

} // namespace vorn
