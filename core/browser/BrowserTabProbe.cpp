/*
 * Asks a server for a link's headers and turns the answer into a verdict, and works out which
 * Referer goes with a request. The session's callback passes the response or error to the verdict
 * step, which reads the content type and looks for a file name in the Content-Disposition
 * parameters before it falls back to the URL. The parsing helpers keep no state, and malformed
 * input makes them return nothing or keep the text as it is. The result then hops to the main
 * queue, where a delayed task also cuts off a probe that takes too long.
 */
#include "core/browser/BrowserTabProbe.h"

#include "core/downloads/DownloadManager.h"
#include "core/foundation/HeaderValue.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Url.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

namespace vorn::BrowserTabProbe {
namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes from 0x80 up can be.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Gives 10 to 15 for a to f, and -1 for a character that is no hex digit.
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percentDecoded(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign. "%41" gives 4 * 16 + 1 = 65, the
        // letter A, while "%4" at the end or "%zz" stays as written.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                result.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        result.push_back(text[i]);
    }
    return result;
}

std::string latin1ToUtf8(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            result.push_back(c);
        } else {
            // Latin-1 bytes equal the code points U+0080 to U+00FF, which take two bytes in UTF-8.
            // For 0xE9 the first is 0xC0 | 3 = 0xC3 and the second is 0x80 | 0x29 = 0xA9.
            result.push_back(static_cast<char>(0xc0 | (byte >> 6)));
            result.push_back(static_cast<char>(0x80 | (byte & 0x3f)));
        }
    }
    return result;
}

// The parameters of a header value ("attachment; filename=\"a;b.zip\""), split at the
// semicolons outside quotes; names in lower case, quoted values unquoted.
std::vector<std::pair<std::string, std::string>> parameters(std::string_view value) {
    std::vector<std::pair<std::string, std::string>> result;
    std::size_t at = 0;
    // Each pass reads one parameter. The inner loop steps over the semicolon before it breaks, so
    // the next pass starts at the following name.
    while (at < value.size()) {
        std::string name;
        std::string text;
        bool inName = true;
        bool quoted = false;
        for (; at < value.size(); ++at) {
            const char c = value[at];
            if (quoted) {
                // Inside quotes a backslash makes the next character literal, so an escaped quote
                // does not end the value.
                if (c == '\\' && at + 1 < value.size()) {
                    text.push_back(value[++at]);
                } else if (c == '"') {
                    quoted = false;
                } else {
                    text.push_back(c);
                }
            } else if (c == ';') {
                ++at;
                break;
            } else if (inName && c == '=') {
                inName = false;
            } else if (inName) {
                name.push_back(c);
            } else if (c == '"' && trimmedHeaderValue(text).empty()) {
                // A quote opens a quoted value only when nothing but white space came before it,
                // and that space is dropped. In a value like a"b the quote is an ordinary
                // character.
                text.clear();
                quoted = true;
            } else {
                text.push_back(c);
            }
        }
        // A part without an equals sign, such as the leading "attachment", is no parameter and is
        // dropped.
        if (!inName) {
            result.emplace_back(lowered(trimmedHeaderValue(name)),
                                std::string(quoted ? text : trimmedHeaderValue(text)));
        }
    }
    return result;
}

// RFC 8187: charset'language'percent-encoded-bytes.
std::optional<std::string> extendedValue(std::string_view value) {
    const auto first = value.find('\'');
    const auto second = first == std::string_view::npos ? first : value.find('\'', first + 1);
    // Without both apostrophes the value is malformed. Returning none lets the caller fall back to
    // the plain file name.
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string charset = lowered(value.substr(0, first));
    const std::string decoded = percentDecoded(value.substr(second + 1));
    if (charset == "utf-8") {
        return decoded;
    }
    if (charset == "iso-8859-1") {
        return latin1ToUtf8(decoded);
    }
    return std::nullopt;
}

std::optional<std::string> nonEmpty(std::optional<std::string> name) {
    // An empty name counts as missing, so a later parameter of the same name, or the other form,
    // can still supply one.
    if (name && name->empty()) {
        return std::nullopt;
    }
    return name;
}

} // namespace

std::optional<std::string> fileNameFromContentDisposition(std::string_view value) {
    std::optional<std::string> plain;
    std::optional<std::string> extended;
    for (const auto& [name, text] : parameters(value)) {
        // The first usable value of each form wins, and later duplicates are ignored. Both forms
        // are gathered before choosing because they may come in either order.
        if (name == "filename*" && !extended) {
            extended = nonEmpty(extendedValue(text));
        } else if (name == "filename" && !plain) {
            plain = nonEmpty(text);
        }
    }
    return extended ? extended : plain;
}

ProbeVerdict verdict(const std::optional<net::HTTPURLResponse>& response, const std::optional<net::URLError>& error) {
    ProbeVerdict result;
    // An error outweighs a response that came with it. With neither, the verdict stays at its
    // defaults: not failed, yet no page either, as it has no content type.
    if (error) {
        result.probeFailed = true;
        return result;
    }
    if (!response) {
        return result;
    }
    if (response->statusCode < 200 || response->statusCode > 299) {
        result.probeFailed = true;
        return result;
    }
    // Header names are case-insensitive (HTTP/2 sends them in lower case), and so are
    // MIME types.
    if (const auto type = response->header("Content-Type")) {
        result.contentType = lowered(*type);
    }
    if (const auto disposition = response->header("Content-Disposition")) {
        result.suggestedFileName = fileNameFromContentDisposition(*disposition);
    }
    if (!result.suggestedFileName) {
        if (const auto url = Url::parse(response->url)) {
            const auto last = url->lastPathComponent();
            // A URL that ends at the root has no name to offer, so the suggestion stays empty.
            if (!last.empty() && last != "/") {
                result.suggestedFileName = last;
            }
        }
    }
    return result;
}

std::optional<std::string> refererFor(const std::optional<std::string>& pageUrl) {
    if (!pageUrl) {
        return std::nullopt;
    }
    const auto url = Url::parse(*pageUrl);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        return std::nullopt;
    }
    std::string text = url->redactedString();
    // A fragment is not part of what a Referer may carry, so the text is cut at the first number
    // sign.
    if (const auto fragment = text.find('#'); fragment != std::string::npos) {
        text.erase(fragment);
    }
    return text;
}

namespace {

// "scheme://authority" in lower case; empty for a text without "://".
std::string originOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    const auto end = url.find_first_of("/?#", scheme + 3);
    return lowered(url.substr(0, end == std::string_view::npos ? url.size() : end));
}

} // namespace

std::optional<std::string> refererForNavigation(const std::optional<std::string>& referer, std::string_view target) {
    if (!referer) {
        return std::nullopt;
    }
    const std::string from = originOf(*referer);
    const std::string to = originOf(target);
    // Without an origin on both sides the two cannot be compared, so no Referer is sent.
    if (from.empty() || to.empty()) {
        return std::nullopt;
    }
    if (from == to) {
        return referer;
    }
    if (from.starts_with("https:") && !to.starts_with("https:")) {
        return std::nullopt;
    }
    return from + "/";
}

void send(DownloadManager& manager, const ProbeRequest& request, std::function<void(ProbeVerdict)> completion) {
    net::URLRequest urlRequest;
    urlRequest.url = request.url;
    urlRequest.timeout = request.timeout;
    if (request.referer) {
        urlRequest.setHeader("Referer", *request.referer);
    }
    if (request.userAgent) {
        urlRequest.setHeader("User-Agent", *request.userAgent);
    }
    auto task = manager.defaultSession()->dataTask(std::move(urlRequest));
    // The container calls back exactly once; the hop to the main queue lets the
    // caller's decision return first.
    manager.registerDataTaskCallbacks(
        *task,
        [completion = std::move(completion)](const auto& response, const auto& error) {
            // The verdict is worked out here, before the hop, because the response and error are
            // only references that may not outlive this callback.
            Queue::main()->async([completion, result = verdict(response, error)] { completion(result); });
        },
        [] {});
    task->resume();
    // The session's timeout is an idle time-out; a server that trickles its headers
    // is cut by this deadline (the cancel completes the probe with an error).
    Queue::main()->asyncAfter(request.timeout, [weak = std::weak_ptr<net::URLSessionDataTask>(task)] {
        // The weak pointer keeps this timer from holding a finished task alive until the deadline.
        // A task that is gone or completed is left alone.
        if (const auto pending = weak.lock(); pending && pending->state() != net::TaskState::completed) {
            pending->cancel();
        }
    });
}

} // namespace vorn::BrowserTabProbe

namespace vorn {

bool ProbeVerdict::isPage() const {
    // The search relies on the content type being in lower case already. An answer without a type
    // is not a page.
    return !probeFailed && contentType && contentType->find("text/") != std::string::npos;
}

} // namespace vorn
