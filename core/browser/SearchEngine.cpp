/*
 * Turns typed text into a URL to open, and a page's URL back into the text the address bar shows.
 * `urlToOpen` tries the text as a URL in several forms and falls back to `makeSearchURL`, which
 * builds on the engine chosen in the settings. In the other direction, `addressText` asks
 * `searchTerm` first, which recognizes results pages by comparing host and path with the
 * configured endpoints. The engine is looked up anew for each search URL, so a changed setting
 * takes effect without a new object.
 */
#include "core/browser/SearchEngine.h"

#include "core/foundation/PercentEncoding.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"

#include <algorithm>
#include <cstdint>
#include <variant>

namespace vorn {
namespace {

std::optional<std::string> hostOf(std::string_view origin) {
    const auto url = Url::parse(origin);
    return url ? url->host() : std::nullopt;
}

// The raw query of an absolute URL: after the first "?" and before the fragment.
std::string_view rawQuery(std::string_view url) {
    const auto fragment = url.find('#');
    const std::string_view beforeFragment = url.substr(0, fragment);
    const auto question = beforeFragment.find('?');
    return question == std::string_view::npos ? std::string_view() : beforeFragment.substr(question + 1);
}

// The encoded value of the first item named `name` that has one ("q=" has the empty
// value; a bare "q" has none).
std::optional<std::string_view> firstItemValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const auto ampersand = query.find('&');
        const std::string_view item = query.substr(0, ampersand);
        const auto equals = item.find('=');
        // The name must match in full and "=" must be present: in "aq=1&q&q=cat" the first two
        // items are passed over and "cat" is returned.
        if (equals != std::string_view::npos && item.substr(0, equals) == name) {
            return item.substr(equals + 1);
        }
        if (ampersand == std::string_view::npos) {
            break;
        }
        query.remove_prefix(ampersand + 1);
    }
    return std::nullopt;
}

} // namespace

// The settings are held by reference and must outlive this object; the endpoints are its own.
SearchEngine::SearchEngine(const Settings& settings, SearchEndpoints endpoints)
    : m_settings(settings), m_endpoints(std::move(endpoints)) {}

SearchEngineKind SearchEngine::chosen() const {
    // The raw value: the typed read holds 5 to the key's range and would give DuckDuckGo.
    const auto stored = m_settings.value(SettingsKey::searchEngine);
    // A value stored under another type skips the switch and ends at Google, as does an unlisted
    // number.
    if (stored && std::holds_alternative<std::int64_t>(*stored)) {
        switch (std::get<std::int64_t>(*stored)) {
        case 1:
            return SearchEngineKind::bing;
        case 2:
            return SearchEngineKind::duckDuckGo;
        default:
            break;
        }
    }
    return SearchEngineKind::google;
}

const std::string& SearchEngine::homeOrigin(SearchEngineKind kind) const {
    switch (kind) {
    case SearchEngineKind::bing:
        return m_endpoints.bing;
    case SearchEngineKind::duckDuckGo:
        return m_endpoints.duckDuckGo;
    case SearchEngineKind::google:
        break;
    }
    return m_endpoints.google;
}

std::string SearchEngine::homeURL() const {
    return homeOrigin(chosen());
}

std::string SearchEngine::searchURL() const {
    const auto kind = chosen();
    return kind == SearchEngineKind::duckDuckGo ? homeOrigin(kind) : homeOrigin(kind) + "/search";
}

std::string SearchEngine::makeSearchURL(std::string_view text) const {
    return searchURL() + "?q=" + encodeQueryItemValue(text);
}

std::optional<std::string> SearchEngine::searchTerm(std::string_view urlText) const {
    const auto url = Url::parse(urlText);
    if (!url || !url->host()) {
        return std::nullopt;
    }
    const std::string& host = *url->host();
    const std::string path = url->path();
    // Just host and path are compared, so scheme and port do not matter. An endpoint without a
    // parsable host gives an empty optional, which equals no host.
    const bool isResultsPage = (host == hostOf(m_endpoints.google) && path == "/search") ||
                               (host == hostOf(m_endpoints.bing) && path == "/search") ||
                               (host == hostOf(m_endpoints.duckDuckGo) && path == "/");
    if (!isResultsPage) {
        return std::nullopt;
    }
    const auto value = firstItemValue(rawQuery(url->absoluteString()), "q");
    if (!value) {
        return std::nullopt;
    }
    std::string spaced(*value);
    // Must happen before decoding, or an escaped plus would turn into a space too: "c%2B%2B+tips"
    // becomes "c%2B%2B tips", then "c++ tips".
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return decodePercentStrict(spaced);
}

std::string SearchEngine::addressText(const std::optional<std::string>& url) const {
    if (!url) {
        return {};
    }
    // An empty term ("q=") still counts as a term, so the result is then empty and not the host.
    if (auto term = searchTerm(*url)) {
        return *term;
    }
    const auto parsed = Url::parse(*url);
    return parsed && parsed->host() ? *parsed->host() : std::string();
}

std::string SearchEngine::urlToOpen(std::string_view text) const {
    if (isOpenableURL(text)) {
        return std::string(text);
    }
    // A space marks the text as a phrase: "example.com" is tried with a scheme, "what is
    // example.com" is not.
    if (text.find('.') != std::string_view::npos && text.find(' ') == std::string_view::npos) {
        std::string withScheme = "http://" + std::string(text);
        if (isOpenableURL(withScheme)) {
            return withScheme;
        }
    }
    // Gives text that already has a scheme another chance when just some characters, such as
    // spaces, needed escaping.
    std::string encoded = encodeQueryAllowed(text);
    if (isOpenableURL(encoded)) {
        return encoded;
    }
    return makeSearchURL(text);
}

} // namespace vorn
