#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// The kinds of resource a rule's "resource-type" names.
enum class ContentResourceType : std::uint16_t {
    document = 1 << 0,
    image = 1 << 1,
    styleSheet = 1 << 2,
    script = 1 << 3,
    font = 1 << 4,
    raw = 1 << 5,
    svgDocument = 1 << 6,
    media = 1 << 7,
    popup = 1 << 8,
};

/// One request as the rules see it.
struct ContentRuleRequest {
    /// The request's URL text.
    std::string_view url = {};
    /// The URL of the site the request is made for (its first party); a request whose
    /// host has another registrable domain is a third-party load.
    std::string_view firstPartyUrl = {};
    /// The URL of the page (top document) that makes the request.
    std::string_view topUrl = {};
    ContentResourceType resourceType = ContentResourceType::raw;
};

/// What the rules ask for one request.
struct ContentRuleVerdict {
    bool block = false;
    /// The request should go to https; the caller rewrites http URLs.
    bool makeHttps = false;
    /// Compiled but not applied by this browser.
    bool blockCookies = false;

    bool operator==(const ContentRuleVerdict&) const = default;
};

struct ContentRuleSetError {
    enum class Code { notJson, invalidRule, tooLarge };
    Code code = Code::invalidRule;
    /// A sentence naming the rule by its index ("Rule 3 …").
    std::string message;
};

/// A compiled content-blocking rule list (a JSON array of {"trigger", "action"} rules).
///
/// Triggers: "url-filter" (required; a regular expression of `. * + ? [] [^] () ^ $ \`,
/// ASCII only, no `|` or `{}`), "url-filter-is-case-sensitive", "if-domain" or
/// "unless-domain" (hosts of the page; "*" in front also takes its subdomains),
/// "resource-type", "load-type" ("first-party", "third-party"), "if-top-url" or
/// "unless-top-url" (expressions on the page's URL). Actions: "block",
/// "css-display-none" (with "selector"), "ignore-previous-rules", "make-https",
/// "block-cookies". Rules apply in list order; "ignore-previous-rules" cancels what the
/// rules before it asked. Immutable once compiled; any thread.
class ContentRuleSet {
public:
    /// The most rules a list may hold.
    static constexpr std::size_t MAX_RULES = 50000;
    /// The deepest nesting of groups a url-filter may have.
    static constexpr int MAX_GROUP_DEPTH = 64;

    /// Compiles `json`; an error naming the first rule that cannot be applied.
    [[nodiscard]] static tl::expected<std::shared_ptr<const ContentRuleSet>, ContentRuleSetError>
    compile(std::string_view json);

    ~ContentRuleSet();
    ContentRuleSet(const ContentRuleSet&) = delete;
    ContentRuleSet& operator=(const ContentRuleSet&) = delete;

    /// What the rules ask for `request`.
    [[nodiscard]] ContentRuleVerdict match(const ContentRuleRequest& request) const;
    /// The selectors to hide on the page at `pageUrl` (its css-display-none rules), in list order.
    [[nodiscard]] std::vector<std::string> hiddenSelectors(std::string_view pageUrl) const;
    [[nodiscard]] std::size_t ruleCount() const;

    struct Rule;

private:
    ContentRuleSet();

    template <typename Visit> void visitMatches(const ContentRuleRequest& request, Visit visit) const;

    /// The url-filters of every rule, one expression set per case mode.
    struct Matchers;

    std::vector<Rule> m_rules;
    std::unique_ptr<Matchers> m_matchers;
};

/// A page script that hides every element matching `selectors` with one style element
/// (one style rule per selector, so that a selector the page's engine rejects drops
/// alone). Running it again changes nothing. Empty when there is nothing to hide.
[[nodiscard]] std::string hidingScriptSource(const std::vector<std::string>& selectors);

} // namespace vorn
