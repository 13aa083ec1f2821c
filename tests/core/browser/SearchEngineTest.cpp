/*
 * Tests the two directions of an address bar: typed text becomes a URL to open, and the URL of a
 * page becomes the text to show. A setting picks the engine for new searches, while result pages
 * are recognised for all three engines whatever the setting says. Going there and back must give
 * the typed text unchanged, which rests on strict percent-encoding on the way out.
 */
#include "core/browser/SearchEngine.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

// The hosts end in .test, a domain reserved for tests, so none of them can be a real site.
const SearchEndpoints ENDPOINTS{.google = "https://www.google.test",
                                .bing = "https://www.bing.test",
                                .duckDuckGo = "https://duckduckgo.test",
                                .suggestions = "https://suggest.test"};

class SearchEngineTest : public testing::Test {
protected:
    // The order of these members matters: the settings file lies in the folder and the engine is
    // built from the settings, so each must exist before the next.
    test::TemporaryDirectory folder;
    Settings settings{folder.path() / "settings.json"};
    SearchEngine engine{settings, ENDPOINTS};
};

TEST_F(SearchEngineTest, TheStoredValueAsItStandsChoosesTheEngine) {
    struct Case {
        const char* name;
        std::optional<SettingsValue> stored;
        std::string home;
        std::string search;
    };
    // A number outside the known range and a value of the wrong type both fall back to the first
    // engine, as an absent value does. The third engine searches at its root, so its search URL
    // has no "/search".
    const std::vector<Case> cases = {
        {.name = "absent",
         .stored = std::nullopt,
         .home = ENDPOINTS.google,
         .search = "https://www.google.test/search"},
        {.name = "0", .stored = std::int64_t{0}, .home = ENDPOINTS.google, .search = "https://www.google.test/search"},
        {.name = "1", .stored = std::int64_t{1}, .home = ENDPOINTS.bing, .search = "https://www.bing.test/search"},
        {.name = "2", .stored = std::int64_t{2}, .home = ENDPOINTS.duckDuckGo, .search = "https://duckduckgo.test"},
        {.name = "5", .stored = std::int64_t{5}, .home = ENDPOINTS.google, .search = "https://www.google.test/search"},
        {.name = "x", .stored = std::string("x"), .home = ENDPOINTS.google, .search = "https://www.google.test/search"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            settings.set(SettingsKey::searchEngine, *c.stored);
        } else {
            // The settings object lives through the whole loop, so the absent case has to clear
            // the key rather than just leave it unset.
            settings.remove(SettingsKey::searchEngine);
        }
        EXPECT_EQ(engine.homeURL(), c.home);
        EXPECT_EQ(engine.searchURL(), c.search);
        EXPECT_EQ(engine.urlToOpen("two words"), c.search + "?q=two%20words");
        EXPECT_EQ(engine.urlToOpen("word"), c.search + "?q=word");
        EXPECT_EQ(engine.urlToOpen("example.com"), "http://example.com");
        EXPECT_EQ(engine.urlToOpen("https://example.com/a?b=c"), "https://example.com/a?b=c");
    }
}

TEST_F(SearchEngineTest, TypedTextBecomesAnHttpLoadOrASearchNeverAnotherScheme) {
    const std::string search = "https://www.google.test/search?q=";
    // A dot marks a host only if the rest fits. "a.b c" has a space and "javascript:a.b" has
    // another scheme, so both become searches. An explicit https address keeps its place and gets
    // its space encoded. A typed "+" must become %2B, since a bare one would be read back as a
    // space.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"127.0.0.1:8080/p.html", "http://127.0.0.1:8080/p.html"},
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"javascript:alert(1)", search + "javascript:alert(1)"},
        {"javascript:a.b", search + "javascript:a.b"},
        {"file:///etc/passwd", search + "file:///etc/passwd"},
        {"a.b c", search + "a.b%20c"},
        {"line\nbreak.com", search + "line%0Abreak.com"},
        {"C++", search + "C%2B%2B"},
        {"a&b=c", search + "a%26b%3Dc"},
        {"100% #1", search + "100%25%20%231"},
        {"größe", search + "gr%C3%B6%C3%9Fe"},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(engine.urlToOpen(typed), expected) << typed;
    }
    const std::string junk(10'000, '\x01');
    // Only the prefix is checked: 10,000 control characters must end up as a search and not as an
    // address.
    EXPECT_EQ(engine.urlToOpen(junk).rfind(search, 0), 0U);
}

TEST_F(SearchEngineTest, SearchesForSeparatorsComeBackAsTypedInTheBar) {
    // "q=1&q=2" would come back as "1" if its separators were not encoded.
    for (const std::string typed : {"C++", "a&b=c", "x+y z", "50%", "q=1&q=2", "日本"}) {
        EXPECT_EQ(engine.searchTerm(engine.makeSearchURL(typed)), typed) << typed;
        EXPECT_EQ(engine.addressText(engine.makeSearchURL(typed)), typed) << typed;
    }
}

TEST_F(SearchEngineTest, TheTermOfAResultsPageOfAnyEngineElseTheHost) {
    // The second engine is selected on purpose, to show that result pages of the others are
    // recognised as well.
    settings.set(SettingsKey::searchEngine, std::int64_t{1});
    struct Case {
        std::string url;
        std::optional<std::string> term;
        std::string shown;
    };
    // An empty "q=" is a term of its own and shows an empty bar, while a missing or undecodable
    // one shows the host. "%E0%A4" is a UTF-8 sequence cut short and "%zz" is no valid escape. A
    // bare "q" without "=" is passed over for the next one, and a "q" in the fragment does not
    // count.
    const std::vector<Case> cases = {
        {.url = "https://www.google.test/search?q=two+words", .term = "two words", .shown = "two words"},
        {.url = "https://www.bing.test/search?form=x&q=a%20b", .term = "a b", .shown = "a b"},
        {.url = "https://duckduckgo.test/?q=duck&t=h", .term = "duck", .shown = "duck"},
        {.url = "https://www.google.test/search?q&q=second", .term = "second", .shown = "second"},
        {.url = "https://www.google.test/search?q=", .term = "", .shown = ""},
        {.url = "https://www.google.test/maps?q=x", .term = std::nullopt, .shown = "www.google.test"},
        {.url = "https://duckduckgo.test/html?q=x", .term = std::nullopt, .shown = "duckduckgo.test"},
        {.url = "https://www.google.test/search?q=%E0%A4", .term = std::nullopt, .shown = "www.google.test"},
        {.url = "https://www.google.test/search?q=%zz", .term = std::nullopt, .shown = "www.google.test"},
        {.url = "https://www.google.test/search?x=1", .term = std::nullopt, .shown = "www.google.test"},
        {.url = "https://other.test/search?q=x", .term = std::nullopt, .shown = "other.test"},
        {.url = "https://www.google.test/search?q=a#q=b", .term = "a", .shown = "a"},
        {.url = "not a url", .term = std::nullopt, .shown = ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine.searchTerm(c.url), c.term) << c.url;
        EXPECT_EQ(engine.addressText(c.url), c.shown) << c.url;
    }
    // A tab without a URL shows an empty bar, the same as text that is no URL.
    EXPECT_EQ(engine.addressText(std::nullopt), "");
}

} // namespace
} // namespace vorn
