/*
 * Compiles a JSON list of content rules and tells which of them apply to a request. Compilation
 * checks each entry, adds its URL pattern to one of two RE2 sets and keeps the remaining
 * conditions as a rule at the same position as in the list. Matching runs the URL through both
 * sets, puts the hits back in list order and tests the other conditions before a visitor sees the
 * rule. One visitor gathers block, cookie and https flags, the other gathers selectors to hide,
 * which can then be turned into a page script. List order matters throughout, because a rule can
 * cancel what earlier ones did.
 */
#include "core/browser/ContentRuleSet.h"

#include "core/foundation/Debug.h"

#include <nlohmann/json.hpp>
#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <optional>

namespace vorn {

// The action of one entry and the conditions that are tested after its URL pattern has hit. The
// pattern itself is not kept here; it lives in the matcher sets.
struct ContentRuleSet::Rule {
    enum class Action { block, blockCookies, cssDisplayNone, ignorePreviousRules, makeHttps };
    enum class Load { any, firstParty, thirdParty };
    struct Domain {
        std::string name;
        bool withSubdomains = false;
    };

    Action action = Action::block;
    std::string selector;
    std::uint16_t resourceTypes = 0; // none set: every type
    Load load = Load::any;
    // Empty means the rule has no domain condition. An empty list in the JSON is refused, so the
    // two cannot be confused.
    std::vector<Domain> domains;
    // True when the rule applies on the listed domains, false when it applies everywhere but
    // there.
    bool domainsAreIf = true;
    // Any one of these patterns matching the top URL is enough. They are compiled one by one
    // because they are tried only for rules whose URL filter has already hit.
    std::vector<std::unique_ptr<re2::RE2>> topUrls;
    bool topUrlsAreIf = true;
};

// Case sensitivity is an option of a whole RE2 set, not of one expression, so the rules are split
// over two sets.
struct ContentRuleSet::Matchers {
    std::unique_ptr<re2::RE2::Set> caseInsensitive;
    std::unique_ptr<re2::RE2::Set> caseSensitive;
    /// The rule index of each expression, per set.
    std::vector<std::size_t> caseInsensitiveRules;
    // A set numbers its expressions from 0 in the order they were added. If rules 0 and 2 ignore
    // case and rule 1 does not, the lists are {0, 2} and {1}, and hit 1 in the first set means
    // rule 2.
    std::vector<std::size_t> caseSensitiveRules;
};

namespace {

using Json = nlohmann::json;
using Rule = ContentRuleSet::Rule;

// The memory each compiled set may use; a list that needs more is refused.
constexpr std::int64_t SET_MEMORY = 64 << 20;

// The index counts from 0, so the first entry of the list is reported as "Rule 0".
ContentRuleSetError problem(std::size_t index, const std::string& text,
                            ContentRuleSetError::Code code = ContentRuleSetError::Code::invalidRule) {
    return ContentRuleSetError{code, "Rule " + std::to_string(index) + " " + text};
}

std::string asciiLower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // Only A to Z change, whatever the locale. Bytes of non-ASCII characters pass through,
        // which lets the domain check find them afterwards.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

// Why `filter` is not a url-filter of the supported syntax, or none.
std::optional<std::string> filterProblem(std::string_view filter) {
    if (filter.empty()) {
        return "has an empty url-filter";
    }
    int depth = 0;
    bool inClass = false;
    for (std::size_t i = 0; i < filter.size(); ++i) {
        // Read as unsigned so that bytes from 0x80 up compare as large values rather than negative
        // ones.
        const auto c = static_cast<unsigned char>(filter[i]);
        if (c >= 0x80 || c < 0x20) {
            return "has a url-filter with a character outside printable ASCII";
        }
        if (c == '\\') {
            // The escaped character is stepped over together with its backslash, so "\|" or "\("
            // does not reach the checks below.
            if (++i == filter.size()) {
                return "has a url-filter that ends in \"\\\"";
            }
            if (static_cast<unsigned char>(filter[i]) >= 0x80) {
                return "has a url-filter with a character outside printable ASCII";
            }
            continue;
        }
        if (inClass) {
            // Inside a class only the closing bracket has a meaning here, so "[|{]" passes
            // although both characters are refused outside one.
            inClass = c != ']';
            continue;
        }
        switch (c) {
        case '[':
            inClass = true;
            // A "]" right after "[" or "[^" is a member, not the end.
            if (i + 1 < filter.size() && filter[i + 1] == '^') {
                ++i;
            }
            if (i + 1 < filter.size() && filter[i + 1] == ']') {
                ++i;
            }
            break;
        case '(':
            // The limit is on nesting, not on the number of groups: "(a)(b)" reaches depth 1,
            // "((a))" depth 2.
            if (++depth > ContentRuleSet::MAX_GROUP_DEPTH) {
                return "has a url-filter with groups nested deeper than " +
                       std::to_string(ContentRuleSet::MAX_GROUP_DEPTH);
            }
            break;
        case ')':
            // Balance is not judged here; RE2 refuses an unmatched parenthesis when the expression
            // is compiled.
            --depth;
            break;
        case '|':
            return "has a url-filter with \"|\", which rule lists do not support";
        case '{':
        case '}':
            return "has a url-filter with \"{}\", which rule lists do not support";
        default:
            break;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> stringList(const Json& value) {
    if (!value.is_array()) {
        // None means the value is no list of texts. An empty list is returned as such, and each
        // caller decides whether to accept it.
        return std::nullopt;
    }
    std::vector<std::string> result;
    for (const auto& item : value) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        result.push_back(item.get<std::string>());
    }
    return result;
}

std::optional<ContentResourceType> resourceType(std::string_view name) {
    static const std::pair<std::string_view, ContentResourceType> TYPES[] = {
        {"document", ContentResourceType::document},
        {"image", ContentResourceType::image},
        {"style-sheet", ContentResourceType::styleSheet},
        {"script", ContentResourceType::script},
        {"font", ContentResourceType::font},
        {"raw", ContentResourceType::raw},
        {"svg-document", ContentResourceType::svgDocument},
        {"media", ContentResourceType::media},
        {"popup", ContentResourceType::popup},
    };
    for (const auto& [typeName, type] : TYPES) {
        // Names must match exactly, including case. An unknown one gives none, which the caller
        // turns into an error for the whole list.
        if (typeName == name) {
            return type;
        }
    }
    return std::nullopt;
}

std::optional<Rule::Action> actionType(std::string_view name) {
    if (name == "block") {
        return Rule::Action::block;
    }
    if (name == "block-cookies") {
        return Rule::Action::blockCookies;
    }
    if (name == "css-display-none") {
        return Rule::Action::cssDisplayNone;
    }
    if (name == "ignore-previous-rules") {
        return Rule::Action::ignorePreviousRules;
    }
    if (name == "make-https") {
        return Rule::Action::makeHttps;
    }
    return std::nullopt;
}

// The host of a URL text in lower case ("https://user@Example.COM:8080/a" gives
// "example.com"); empty when it has none.
std::string hostOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    auto authority = url.substr(scheme + 3);
    // When no delimiter follows, the search gives npos and the minimum falls back to the whole
    // text.
    authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
    // The last "@" ends the user information, so an earlier one inside it is not taken for the
    // start of the host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    // A bracketed IPv6 address has to be handled before the port is cut, since it contains colons
    // itself. "[::1]:80" gives "::1".
    if (!authority.empty() && authority.front() == '[') {
        return asciiLower(authority.substr(1, authority.find(']') - 1));
    }
    authority = authority.substr(0, std::min(authority.find(':'), authority.size()));
    // A fully qualified "example.com." names the same host as "example.com", so one trailing dot
    // is dropped to let them compare equal.
    if (authority.ends_with('.')) {
        authority.remove_suffix(1);
    }
    return asciiLower(authority);
}

std::string_view lastTwoLabels(std::string_view host) {
    const auto last = host.rfind('.');
    // A host without a dot is returned whole. The test for position 0 also keeps the subtraction
    // below from wrapping around.
    if (last == std::string_view::npos || last == 0) {
        return host;
    }
    const auto previous = host.rfind('.', last - 1);
    // "cdn.example.com" gives "example.com", while "example.com" has no second dot and stays
    // whole.
    return previous == std::string_view::npos ? host : host.substr(previous + 1);
}

bool domainMatches(const std::vector<Rule::Domain>& domains, std::string_view host) {
    return std::any_of(domains.begin(), domains.end(), [host](const Rule::Domain& domain) {
        if (host == domain.name) {
            return true;
        }
        // The character before the suffix must be a dot: with subdomains, "example.com" covers
        // "a.example.com" but not "badexample.com". The size test comes first so that the index
        // below cannot wrap around.
        return domain.withSubdomains && host.size() > domain.name.size() && host.ends_with(domain.name) &&
               host[host.size() - domain.name.size() - 1] == '.';
    });
}

tl::expected<void, ContentRuleSetError> readTrigger(std::size_t index, const Json& trigger, Rule& rule,
                                                    bool& caseSensitive) {
    // Read before the other conditions because the top-url patterns below are compiled with it.
    // The caller also uses it to choose the matcher set.
    caseSensitive = false;
    if (const auto found = trigger.find("url-filter-is-case-sensitive"); found != trigger.end()) {
        if (!found->is_boolean()) {
            return tl::unexpected(problem(index, "has a url-filter-is-case-sensitive that is not true or false"));
        }
        caseSensitive = found->get<bool>();
    }
    const bool hasIf = trigger.contains("if-domain");
    const bool hasUnless = trigger.contains("unless-domain");
    // A rule has one domain list and one flag for its sense, so it cannot hold both kinds.
    if (hasIf && hasUnless) {
        return tl::unexpected(problem(index, "has both if-domain and unless-domain"));
    }
    if (hasIf || hasUnless) {
        const auto list = stringList(trigger.at(hasIf ? "if-domain" : "unless-domain"));
        if (!list || list->empty()) {
            return tl::unexpected(problem(index, "has a domain list that is no non-empty list of texts"));
        }
        for (const auto& entry : *list) {
            Rule::Domain domain;
            // A leading "*" is taken off and kept as a flag: "*example.com" stands for the host
            // itself and its subdomains.
            domain.withSubdomains = entry.starts_with('*');
            domain.name = asciiLower(domain.withSubdomains ? entry.substr(1) : entry);
            if (domain.name.empty() || std::any_of(domain.name.begin(), domain.name.end(),
                                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                return tl::unexpected(problem(index, "has a domain \"" + entry + "\" that is empty or not ASCII"));
            }
            rule.domains.push_back(std::move(domain));
        }
        rule.domainsAreIf = hasIf;
    }
    const bool hasIfTop = trigger.contains("if-top-url");
    const bool hasUnlessTop = trigger.contains("unless-top-url");
    if (hasIfTop && hasUnlessTop) {
        return tl::unexpected(problem(index, "has both if-top-url and unless-top-url"));
    }
    if (hasIfTop || hasUnlessTop) {
        const auto list = stringList(trigger.at(hasIfTop ? "if-top-url" : "unless-top-url"));
        if (!list || list->empty()) {
            return tl::unexpected(problem(index, "has a top-url list that is no non-empty list of texts"));
        }
        re2::RE2::Options options;
        options.set_case_sensitive(caseSensitive);
        // RE2 would otherwise write the failure to its own log; here it is returned in the error
        // text instead.
        options.set_log_errors(false);
        // Only whether a pattern matches is of interest, so parentheses just group and no captures
        // are tracked.
        options.set_never_capture(true);
        for (const auto& pattern : *list) {
            // These patterns follow the same restricted syntax as the url-filter, including the
            // nesting limit.
            if (auto why = filterProblem(pattern)) {
                return tl::unexpected(problem(index, "top-url: " + *why));
            }
            auto compiled = std::make_unique<re2::RE2>(pattern, options);
            if (!compiled->ok()) {
                return tl::unexpected(problem(index, "has a top-url that cannot be compiled: " + compiled->error()));
            }
            rule.topUrls.push_back(std::move(compiled));
        }
        rule.topUrlsAreIf = hasIfTop;
    }
    if (const auto found = trigger.find("resource-type"); found != trigger.end()) {
        const auto list = stringList(*found);
        // Unlike the domain lists, an empty list is accepted here. It leaves the mask at 0, which
        // stands for every type.
        if (!list) {
            return tl::unexpected(problem(index, "has a resource-type that is no list of texts"));
        }
        for (const auto& name : *list) {
            const auto type = resourceType(name);
            if (!type) {
                return tl::unexpected(problem(index, "has the unknown resource-type \"" + name + "\""));
            }
            // Several names gather in one mask, and a request needs to hit only one of them.
            rule.resourceTypes |= static_cast<std::uint16_t>(*type);
        }
    }
    if (const auto found = trigger.find("load-type"); found != trigger.end()) {
        const auto list = stringList(*found);
        // Exactly one entry is accepted. A trigger without this key keeps the default, which
        // matches loads of either kind.
        if (!list || list->size() != 1 || ((*list)[0] != "first-party" && (*list)[0] != "third-party")) {
            return tl::unexpected(problem(index, "has a load-type other than [\"first-party\"] or [\"third-party\"]"));
        }
        rule.load = (*list)[0] == "first-party" ? Rule::Load::firstParty : Rule::Load::thirdParty;
    }
    return {};
}

tl::expected<void, ContentRuleSetError> readAction(std::size_t index, const Json& action, Rule& rule) {
    // Relies on the caller having checked that "type" exists and is a string; otherwise these
    // accessors would throw.
    const auto type = actionType(action.at("type").get<std::string>());
    if (!type) {
        return tl::unexpected(
            problem(index, "has the unknown action type \"" + action.at("type").get<std::string>() + "\""));
    }
    rule.action = *type;
    // A selector is read and checked for this action only; with other actions it is ignored.
    if (rule.action == Rule::Action::cssDisplayNone) {
        const auto selector = action.find("selector");
        if (selector == action.end() || !selector->is_string() || selector->get<std::string>().empty()) {
            return tl::unexpected(problem(index, "has a css-display-none action without a selector"));
        }
        rule.selector = selector->get<std::string>();
        // The selector goes into a style sheet; one that could close its block or the
        // style element is refused.
        if (rule.selector.find_first_of("{}<") != std::string::npos) {
            return tl::unexpected(problem(index, "has a selector with \"{\", \"}\" or \"<\""));
        }
    }
    return {};
}

} // namespace

// The constructor and destructor are defined here, where the nested types are complete, because
// the members that own them need that to be destroyed.
ContentRuleSet::ContentRuleSet() = default;
ContentRuleSet::~ContentRuleSet() = default;

// Works all or nothing: the first bad entry ends the compilation with its error and the partly
// filled set is dropped. The caller gets the result as const, so it does not change once it is
// handed out.
tl::expected<std::shared_ptr<const ContentRuleSet>, ContentRuleSetError>
ContentRuleSet::compile(std::string_view json) {
    // With exceptions switched off, a syntax error comes back as a discarded value, which is
    // tested next.
    const Json rules = Json::parse(json, nullptr, false);
    if (rules.is_discarded()) {
        return tl::unexpected(
            ContentRuleSetError{ContentRuleSetError::Code::notJson, "The rule list is not valid JSON"});
    }
    if (!rules.is_array()) {
        return tl::unexpected(
            ContentRuleSetError{ContentRuleSetError::Code::notJson, "The rule list is not a JSON array"});
    }
    // Checked before the sets are created, so an oversized list costs no pattern work.
    if (rules.size() > MAX_RULES) {
        return tl::unexpected(ContentRuleSetError{ContentRuleSetError::Code::tooLarge,
                                                  "The rule list holds " + std::to_string(rules.size()) +
                                                      " rules; at most " + std::to_string(MAX_RULES) + " are allowed"});
    }

    std::shared_ptr<ContentRuleSet> set(new ContentRuleSet());
    set->m_matchers = std::make_unique<Matchers>();
    re2::RE2::Options insensitive;
    insensitive.set_case_sensitive(false);
    insensitive.set_log_errors(false);
    insensitive.set_never_capture(true);
    insensitive.set_max_mem(SET_MEMORY);
    // Copied from the other options so that the two sets differ in case handling alone.
    re2::RE2::Options sensitive = insensitive;
    sensitive.set_case_sensitive(true);
    // Unanchored means a filter may hit anywhere in the URL; one that should hold at the start or
    // end has to say so with "^" or "$".
    set->m_matchers->caseInsensitive = std::make_unique<re2::RE2::Set>(insensitive, re2::RE2::UNANCHORED);
    set->m_matchers->caseSensitive = std::make_unique<re2::RE2::Set>(sensitive, re2::RE2::UNANCHORED);

    for (std::size_t index = 0; index < rules.size(); ++index) {
        const Json& entry = rules[index];
        if (!entry.is_object()) {
            return tl::unexpected(problem(index, "is not an object"));
        }
        // The checks from here to the type test must come before the readers are called, because
        // those use the objects without looking at their kind again.
        const auto trigger = entry.find("trigger");
        if (trigger == entry.end() || !trigger->is_object()) {
            return tl::unexpected(problem(index, "has no \"trigger\" object"));
        }
        const auto filter = trigger->find("url-filter");
        if (filter == trigger->end() || !filter->is_string()) {
            return tl::unexpected(problem(index, "has no string \"url-filter\" in its trigger"));
        }
        const auto action = entry.find("action");
        if (action == entry.end() || !action->is_object()) {
            return tl::unexpected(problem(index, "has no \"action\" object"));
        }
        const auto type = action->find("type");
        if (type == action->end() || !type->is_string()) {
            return tl::unexpected(problem(index, "has no string \"type\" in its action"));
        }
        const std::string pattern = filter->get<std::string>();
        // Our own syntax check runs first, since RE2 would accept constructs such as "|" that rule
        // lists do not have.
        if (auto why = filterProblem(pattern)) {
            return tl::unexpected(problem(index, *why));
        }
        Rule rule;
        bool caseSensitive = false;
        if (auto read = readTrigger(index, *trigger, rule, caseSensitive); !read) {
            return tl::unexpected(read.error());
        }
        if (auto read = readAction(index, *action, rule); !read) {
            return tl::unexpected(read.error());
        }
        auto& target = caseSensitive ? *set->m_matchers->caseSensitive : *set->m_matchers->caseInsensitive;
        std::string error;
        // Add returns the expression's number in its set, or -1 when it cannot be parsed. The rule
        // index is recorded right after a success, which keeps the numbers and the index list in
        // step.
        if (target.Add(pattern, &error) < 0) {
            return tl::unexpected(problem(index, "has a url-filter that cannot be compiled: " + error));
        }
        (caseSensitive ? set->m_matchers->caseSensitiveRules : set->m_matchers->caseInsensitiveRules).push_back(index);
        // Each entry that gets this far adds exactly one rule and a failing one ends the loop, so
        // a rule's position equals its index in the JSON list.
        set->m_rules.push_back(std::move(rule));
    }
    for (auto* compiled : {set->m_matchers->caseInsensitive.get(), set->m_matchers->caseSensitive.get()}) {
        // RE2 needs a set compiled before it can be matched, and nothing can be added afterwards.
        // This fails when the memory limit set above is not enough.
        if (!compiled->Compile()) {
            return tl::unexpected(ContentRuleSetError{ContentRuleSetError::Code::tooLarge,
                                                      "The rule list needs more memory than it may use to compile"});
        }
    }
    return set;
}

std::size_t ContentRuleSet::ruleCount() const {
    return m_rules.size();
}

// Calls the visitor in list order for each rule whose conditions all hold. The visitor must not
// start another matching on the same thread, because the buffers below are shared by all calls
// there and one of them is being walked.
template <typename Visit> void ContentRuleSet::visitMatches(const ContentRuleRequest& request, Visit visit) const {
    // Kept per thread so that repeated calls reuse their memory while calls on different threads
    // do not disturb each other.
    thread_local std::vector<int> hits;
    thread_local std::vector<std::size_t> matched;
    matched.clear();
    const re2::StringPiece url(request.url.data(), request.url.size());
    for (const auto& [compiled, indices] :
         {std::pair{m_matchers->caseInsensitive.get(), &m_matchers->caseInsensitiveRules},
          std::pair{m_matchers->caseSensitive.get(), &m_matchers->caseSensitiveRules}}) {
        if (indices->empty()) {
            continue;
        }
        hits.clear();
        re2::RE2::Set::ErrorInfo info{};
        // Match returns false both when nothing hits and when it fails, so the error kind is
        // needed to tell the two apart. A failing set adds no rules, but hits of the other set
        // still count.
        if (!compiled->Match(url, &hits, &info) && info.kind == re2::RE2::Set::kOutOfMemory) {
            Debug::log("Content rules ran out of memory matching a URL; it is let through");
        }
        for (const int hit : hits) {
            // A hit is a number within this set only; the index list turns it into the position in
            // the rule list.
            matched.push_back((*indices)[static_cast<std::size_t>(hit)]);
        }
    }
    if (matched.empty()) {
        return;
    }
    // The hits of the two sets arrive one set after the other. Sorting restores the list order,
    // without which a rule that ignores previous ones would cancel the wrong ones.
    std::sort(matched.begin(), matched.end());

    // These two are worked out when the first rule asks for them and then kept for the rest of the
    // request, so rules without such conditions cost no host parsing.
    std::optional<bool> thirdParty;
    std::optional<std::string> topHost;
    for (const std::size_t index : matched) {
        const Rule& rule = m_rules[index];
        // A mask of 0 skips this test. Otherwise the request's type must be among the rule's bits.
        if (rule.resourceTypes != 0 && (rule.resourceTypes & static_cast<std::uint16_t>(request.resourceType)) == 0) {
            continue;
        }
        if (rule.load != Rule::Load::any) {
            if (!thirdParty) {
                const std::string firstParty = hostOf(request.firstPartyUrl);
                thirdParty = !firstParty.empty() && lastTwoLabels(hostOf(request.url)) != lastTwoLabels(firstParty);
            }
            if (*thirdParty != (rule.load == Rule::Load::thirdParty)) {
                continue;
            }
        }
        if (!rule.domains.empty()) {
            if (!topHost) {
                topHost = hostOf(request.topUrl);
            }
            // One comparison serves both senses. An if-domain rule is skipped when no domain
            // matches, an unless-domain rule when one does.
            if (domainMatches(rule.domains, *topHost) != rule.domainsAreIf) {
                continue;
            }
        }
        if (!rule.topUrls.empty()) {
            const re2::StringPiece top(request.topUrl.data(), request.topUrl.size());
            // A partial match lets a pattern hit anywhere in the top URL, as the url-filter does
            // in the request URL.
            const bool any = std::any_of(rule.topUrls.begin(), rule.topUrls.end(),
                                         [&top](const auto& pattern) { return re2::RE2::PartialMatch(top, *pattern); });
            if (any != rule.topUrlsAreIf) {
                continue;
            }
        }
        visit(rule);
    }
}

ContentRuleVerdict ContentRuleSet::match(const ContentRuleRequest& request) const {
    ContentRuleVerdict verdict;
    // Flags add up over the rules, so one request can be told both to go to https and to drop its
    // cookies.
    visitMatches(request, [&verdict](const Rule& rule) {
        switch (rule.action) {
        case Rule::Action::block:
            verdict.block = true;
            break;
        case Rule::Action::blockCookies:
            verdict.blockCookies = true;
            break;
        case Rule::Action::makeHttps:
            verdict.makeHttps = true;
            break;
        case Rule::Action::ignorePreviousRules:
            // Clears what earlier rules set, but later ones still count: block, ignore,
            // block-cookies ends with only the cookies blocked.
            verdict = ContentRuleVerdict{};
            break;
        // Hiding elements does not change the request itself; these rules are gathered by
        // hiddenSelectors.
        case Rule::Action::cssDisplayNone:
            break;
        }
    });
    return verdict;
}

std::vector<std::string> ContentRuleSet::hiddenSelectors(std::string_view pageUrl) const {
    std::vector<std::string> selectors;
    // The page stands in as its own first party and top document, so rules limited to third-party
    // loads do not apply here.
    const ContentRuleRequest request{
        .url = pageUrl, .firstPartyUrl = pageUrl, .topUrl = pageUrl, .resourceType = ContentResourceType::document};
    visitMatches(request, [&selectors](const Rule& rule) {
        if (rule.action == Rule::Action::cssDisplayNone) {
            // Selectors keep the list order, and one that appears in two rules is added twice.
            selectors.push_back(rule.selector);
        } else if (rule.action == Rule::Action::ignorePreviousRules) {
            // Cancels the selectors gathered so far, in the same way as the flags are reset in
            // match.
            selectors.clear();
        }
    });
    return selectors;
}

std::string hidingScriptSource(const std::vector<std::string>& selectors) {
    // With nothing to hide the result is empty, so the caller can tell that there is no script to
    // add.
    if (selectors.empty()) {
        return {};
    }
    // The script does nothing when its style element already exists, so running it twice in a
    // document adds the style once. The dump escapes non-ASCII characters and replaces invalid
    // UTF-8, where the default handling would throw.
    std::string css;
    for (const auto& selector : selectors) {
        // Each selector gets a block of its own, because in a shared comma list one selector the
        // browser cannot parse would make it drop the whole rule.
        css += selector + " { display: none !important; }\n";
    }
    // The style text goes in as a JSON string, so no selector can end the script.
    return "(function () {\n"
           "    var id = 'vorn-hidden-elements';\n"
           "    if (document.getElementById(id)) { return; }\n"
           "    var style = document.createElement('style');\n"
           "    style.id = id;\n"
           "    style.textContent = " +
           Json(css).dump(-1, ' ', true, Json::error_handler_t::replace) +
           ";\n"
           "    (document.head || document.documentElement).appendChild(style);\n"
           "})();\n";
}

} // namespace vorn
