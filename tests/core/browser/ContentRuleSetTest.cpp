/*
 * Exercises a content blocker from its JSON text to its verdicts. The helpers glue small rule
 * lists together as text; compile() either refuses such a list with an error or gives a set, which
 * is then asked about single requests and about the selectors to hide on a page. The order of the
 * rules in a list carries meaning, since a later rule can cancel what earlier ones decided. The
 * last test runs the same path with the list that ships as a resource.
 */
#include "core/browser/ContentRuleSet.h"

#include "core/foundation/FileContents.h"
#include "core/foundation/Resources.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Both parts go in as raw text, not as parsed JSON, so a test can pass a trigger or an action that
// the compiler has to refuse. Without a second argument the rule blocks.
std::string rule(const std::string& trigger, const std::string& action = R"({"type": "block"})") {
    return R"({"trigger": )" + trigger + R"(, "action": )" + action + "}";
}

std::string list(std::initializer_list<std::string> rules) {
    std::string text = "[";
    for (const auto& entry : rules) {
        // The text is longer than one character once an entry follows the opening bracket, so the
        // comma comes before the second and later entries and no trailing comma can make the JSON
        // invalid.
        text += (text.size() > 1 ? "," : "") + entry;
    }
    return text + "]";
}

TEST(ContentRuleSetTest, ListsTheBrowserCannotApplyAreRefusedNamingTheRule) {
    // The brackets are balanced, so this expression is well formed and is refused for its depth of
    // 1000 groups, unlike the unclosed "(a" below.
    const std::string nested = std::string(1000, '(') + "a" + std::string(1000, ')');
    struct Case {
        std::string text;
        const char* message; // a part of the error; empty: accepted
    };
    // Rules are counted from 0 in the messages: the list whose second rule contains "|" is refused
    // with "Rule 1". In the raw strings a double backslash is the JSON escape for one, so "\\.js$"
    // reaches the expression as "\.js$" and matches a literal dot.
    const Case cases[] = {
        {.text = list({rule(R"({"url-filter": "^https?://[^/]+/ads?[0-9]*\\.js$"})")}), .message = ""},
        {.text =
             list({rule(R"({"url-filter": ".*", "if-domain": ["*example.org"], "resource-type": ["image"]})"),
                   rule(R"({"url-filter": "x", "load-type": ["third-party"]})", R"({"type": "make-https"})"),
                   rule(R"({"url-filter": "x", "unless-top-url": ["^https://safe"]})",
                        R"({"type": "ignore-previous-rules"})"),
                   rule(R"({"url-filter": "x", "url-filter-is-case-sensitive": true})", R"({"type": "block-cookies"})"),
                   rule(R"({"url-filter": ".*"})", R"({"type": "css-display-none", "selector": ".ad"})")}),
         .message = ""},
        {.text = "not json", .message = "not valid JSON"},
        {.text = R"({"rules": []})", .message = "not a JSON array"},
        {.text = list({rule(R"({"url-filter": "a"})"), rule(R"({"url-filter": "ads|track"})")}),
         .message = "Rule 1 has a url-filter with \"|\""},
        {.text = list({rule(R"({"url-filter": "a{2}"})")}), .message = "Rule 0 has a url-filter with \"{}\""},
        {.text = list({rule("{\"url-filter\": \"caf\u00e9\"}")}),
         .message = "Rule 0 has a url-filter with a character"},
        {.text = list({rule(R"({"url-filter": ""})")}), .message = "Rule 0 has an empty url-filter"},
        {.text = list({rule(R"({"url-filter": "(a"})")}), .message = "Rule 0 has a url-filter that cannot be compiled"},
        {.text = list({rule(R"({"url-filter": ")" + nested + R"("})")}),
         .message = "Rule 0 has a url-filter with groups"},
        {.text = list({rule(R"({"url-filter": "a", "if-domain": ["a.org"], "unless-domain": ["b.org"]})")}),
         .message = "Rule 0 has both if-domain and unless-domain"},
        {.text = list({rule(R"({"url-filter": "a", "resource-type": ["video"]})")}),
         .message = "Rule 0 has the unknown resource-type \"video\""},
        {.text = list({rule(R"({"url-filter": "a", "load-type": ["second-party"]})")}),
         .message = "Rule 0 has a load-type"},
        {.text = list({rule(R"({"url-filter": "a"})", R"({"type": "redirect"})")}),
         .message = "Rule 0 has the unknown action type \"redirect\""},
        {.text = list({rule(R"({"url-filter": "a"})", R"({"type": "css-display-none"})")}),
         .message = "Rule 0 has a css-display-none action without a selector"},
        {.text = list({rule(R"({"url-filter": "a"})", R"({"type": "css-display-none", "selector": "a}body{x"})")}),
         .message = "Rule 0 has a selector with"},
        {.text = list({rule(R"({"url-filter": 5})")}), .message = "Rule 0 has no string \"url-filter\""},
        {.text = R"([{"trigger": {"url-filter": "a"}}])", .message = "Rule 0 has no \"action\" object"},
    };
    for (const auto& c : cases) {
        // The case with nested groups is over 2000 characters long, so the trace shows just the
        // start of the text.
        SCOPED_TRACE(c.text.substr(0, 120));
        const auto compiled = ContentRuleSet::compile(c.text);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(compiled) << compiled.error().message;
        } else {
            // Ends the test if the list was accepted, because there is then no error to read in
            // the next line.
            ASSERT_FALSE(compiled);
            // Looking for a part of the message leaves the rest of the wording free to change,
            // while the rule number and the reason stay fixed.
            EXPECT_NE(compiled.error().message.find(c.message), std::string::npos) << compiled.error().message;
        }
    }
}

TEST(ContentRuleSetTest, OversizedListsAreRefused) {
    std::string many = "[";
    // Running up to and including MAX_RULES gives one rule more than the limit, the smallest list
    // that must fail.
    for (std::size_t i = 0; i <= ContentRuleSet::MAX_RULES; ++i) {
        many += (i ? "," : "") + rule(R"({"url-filter": "a"})");
    }
    many += "]";
    const auto tooMany = ContentRuleSet::compile(many);
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error().code, ContentRuleSetError::Code::tooLarge);

    // Each expression is small, together they need more than the set may use.
    std::string huge = "[";
    std::string optional;
    for (int i = 0; i < 600; ++i) {
        optional += "a.?";
    }
    // A thousand expressions of 600 optional steps each come to about 1.8 million characters. The
    // number at the end keeps them distinct, so the set cannot pass by storing one shared
    // expression.
    for (int i = 0; i < 1000; ++i) {
        huge += (i ? "," : "") + rule(R"({"url-filter": ")" + optional + std::to_string(i) + R"("})");
    }
    huge += "]";
    const auto tooLarge = ContentRuleSet::compile(huge);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, ContentRuleSetError::Code::tooLarge);
}

TEST(ContentRuleSetTest, RulesApplyInListOrderWithTheirConditions) {
    // The positions matter here. The rule for "/allowed/" stands after the blocking rules so that
    // it can undo them, and the one for clean.example stands between two css-display-none rules so
    // that it cancels the first and leaves the second in force.
    const auto set = ContentRuleSet::compile(list({
        rule(R"({"url-filter": "/ads\\.js", "load-type": ["third-party"]})"),
        rule(R"({"url-filter": "/banner", "resource-type": ["image"], "if-domain": ["*news.example"]})"),
        rule(R"({"url-filter": "/Track", "url-filter-is-case-sensitive": true})"),
        rule(R"({"url-filter": "/track", "unless-domain": ["trusted.example"]})"),
        rule(R"({"url-filter": "^http://secure\\.example/"})", R"({"type": "make-https"})"),
        rule(R"({"url-filter": "/allowed/", "if-top-url": ["^https://shop\\.example/"]})",
             R"({"type": "ignore-previous-rules"})"),
        rule(R"({"url-filter": ".*"})", R"({"type": "css-display-none", "selector": ".ad"})"),
        rule(R"({"url-filter": "^https://clean\\.example/"})", R"({"type": "ignore-previous-rules"})"),
        rule(R"({"url-filter": "^https://clean\\.example/promo"})",
             R"({"type": "css-display-none", "selector": "#promo"})"),
    }));
    ASSERT_TRUE(set) << set.error().message;
    using R = ContentResourceType;
    struct Case {
        const char* url;
        const char* top;
        ContentResourceType type;
        bool block;
        bool makeHttps;
    };
    // The pairs differ in one condition at a time. The script from cdn.site.test on site.test is
    // not third-party and passes. "*news.example" covers the domain and its subdomains but not
    // othernews.example. "/TRACK" on trusted.example passes, since the case-sensitive rule wants
    // "/Track" and the other one excludes that domain; on other.example the second rule ignores
    // case and blocks. "/allowed/ads.js" is blocked by the first rule, and that is undone when the
    // top page is on shop.example.
    const Case cases[] = {
        {.url = "http://ads.test/ads.js",
         .top = "http://site.test/",
         .type = R::script,
         .block = true,
         .makeHttps = false},
        {.url = "http://cdn.site.test/ads.js",
         .top = "http://site.test/",
         .type = R::script,
         .block = false,
         .makeHttps = false},
        {.url = "http://img.test/banner.png",
         .top = "http://www.news.example/",
         .type = R::image,
         .block = true,
         .makeHttps = false},
        {.url = "http://img.test/banner.png",
         .top = "http://news.example/",
         .type = R::image,
         .block = true,
         .makeHttps = false},
        {.url = "http://img.test/banner.png",
         .top = "http://othernews.example/",
         .type = R::image,
         .block = false,
         .makeHttps = false},
        {.url = "http://img.test/banner.js",
         .top = "http://news.example/",
         .type = R::script,
         .block = false,
         .makeHttps = false},
        {.url = "http://x.test/TRACK",
         .top = "http://trusted.example/",
         .type = R::raw,
         .block = false,
         .makeHttps = false},
        {.url = "http://x.test/Track",
         .top = "http://trusted.example/",
         .type = R::raw,
         .block = true,
         .makeHttps = false},
        {.url = "http://x.test/TRACK",
         .top = "http://other.example/",
         .type = R::raw,
         .block = true,
         .makeHttps = false},
        {.url = "http://SECURE.example/a", .top = "http://a.test/", .type = R::raw, .block = false, .makeHttps = true},
        {.url = "http://ads.test/allowed/ads.js",
         .top = "https://shop.example/cart",
         .type = R::script,
         .block = false,
         .makeHttps = false},
        {.url = "http://ads.test/allowed/ads.js",
         .top = "https://other.example/",
         .type = R::script,
         .block = true,
         .makeHttps = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " on " + c.top);
        // The first party and the top page are the same URL, so these cases stand for requests
        // made by the top page itself and not by a frame from another site.
        const auto verdict =
            (*set)->match({.url = c.url, .firstPartyUrl = c.top, .topUrl = c.top, .resourceType = c.type});
        EXPECT_EQ(verdict.block, c.block);
        EXPECT_EQ(verdict.makeHttps, c.makeHttps);
    }
    EXPECT_EQ((*set)->hiddenSelectors("http://a.test/"), std::vector<std::string>{".ad"});
    // The ".ad" rule matches this page too, but the ignore-previous-rules entry after it drops the
    // selector. For "/promo" a later rule adds "#promo", which is why that selector comes back
    // alone.
    EXPECT_TRUE((*set)->hiddenSelectors("https://clean.example/").empty());
    EXPECT_EQ((*set)->hiddenSelectors("https://clean.example/promo"), std::vector<std::string>{"#promo"});

    const auto script = hidingScriptSource({".ad", "div[title=\"</script>\"]"});
    // Selectors are placed inside a string of the script, so their quotes must arrive escaped; a
    // bare quote would end the string early and break the script.
    EXPECT_NE(script.find(".ad { display: none !important; }"), std::string::npos);
    EXPECT_NE(script.find("div[title=\\\"</script>\\\"]"), std::string::npos) << "selectors go in as a JSON string";
    // No selectors give no script at all, so a caller can tell from the empty text that there is
    // nothing to run.
    EXPECT_TRUE(hidingScriptSource({}).empty());
}

TEST(ContentRuleSetTest, TheBundledListCompilesAndBlocksThirdPartyAdServers) {
    const auto file = Resources::path("adrules.json");
    // The file, its text and the compiled set are each asserted before use, because the next step
    // dereferences them.
    ASSERT_TRUE(file);
    const auto text = readFileContents(*file);
    ASSERT_TRUE(text);
    const auto set = ContentRuleSet::compile(*text);
    ASSERT_TRUE(set) << set.error().message;
    EXPECT_GT((*set)->ruleCount(), 10u);
    const auto verdict = [&](const char* url, const char* top) {
        return (*set)->match(
            {.url = url, .firstPartyUrl = top, .topUrl = top, .resourceType = ContentResourceType::script});
    };
    EXPECT_TRUE(verdict("https://securepubads.g.doubleclick.net/tag/js/gpt.js", "https://news.example/").block);
    // A script from the page's own site has to pass, which shows that the list does not simply
    // block scripts.
    EXPECT_FALSE(verdict("https://news.example/app.js", "https://news.example/").block);
}

} // namespace
} // namespace vorn
