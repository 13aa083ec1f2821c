#pragma once

#include "core/foundation/Settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

/// The engine the "searchEngine" setting chooses.
enum class SearchEngineKind { google, bing, duckDuckGo };

/// Where the three engines and the suggestion service live: scheme and host (and a port,
/// in tests), without a path or a trailing "/". The defaults are the services' own.
struct SearchEndpoints {
    std::string google = "https://www.google.com";
    std::string bing = "https://www.bing.com";
    std::string duckDuckGo = "https://duckduckgo.com";
    /// The search-suggestion service, whatever engine is chosen.
    std::string suggestions = "https://www.google.com";
};

/// The address bar's engines: which one the settings choose, its home page and search
/// URL, the term shown for a results page, and what typed text opens. Reads the
/// settings on each call; any thread.
class SearchEngine {
public:
    SearchEngine(const Settings& settings, SearchEndpoints endpoints = {});

    /// The engine of the stored "searchEngine" value as it stands: 1 Bing, 2 DuckDuckGo,
    /// anything else (absent, 5, a text) Google.
    [[nodiscard]] SearchEngineKind chosen() const;
    /// The chosen engine's home origin: the start page of new tabs without a homepage.
    [[nodiscard]] std::string homeURL() const;
    /// The home origin followed by "/search"; DuckDuckGo's home origin itself.
    [[nodiscard]] std::string searchURL() const;
    /// The search URL with the query "q=" and `text` as typed (not trimmed), encoded as
    /// one query value: "&", "=" and "+" are searched for, not read as separators.
    [[nodiscard]] std::string makeSearchURL(std::string_view text) const;
    /// The search term of a results page of any of the three engines (whichever is
    /// chosen): the first "q" item with a value, plus signs read as spaces, then decoded.
    /// None for another page, or when an escape or the decoded UTF-8 is bad.
    [[nodiscard]] std::optional<std::string> searchTerm(std::string_view url) const;
    /// What the address bar shows for a page when not editing: its search term, else its
    /// host; empty without a URL or host.
    [[nodiscard]] std::string addressText(const std::optional<std::string>& url) const;
    /// The URL that committed text opens: the text when it is an openable URL; with a
    /// "." and no space, "http://" and the text when openable; the text encoded for a
    /// query when that is openable; else the search for it. Only http(s) URLs are ever
    /// returned, so "javascript:" and "file:" texts become searches.
    [[nodiscard]] std::string urlToOpen(std::string_view text) const;

    [[nodiscard]] const SearchEndpoints& endpoints() const { return m_endpoints; }

private:
    [[nodiscard]] const std::string& homeOrigin(SearchEngineKind kind) const;

    const Settings& m_settings;
    SearchEndpoints m_endpoints;
};

} // namespace vorn
