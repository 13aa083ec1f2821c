#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

class ContentRuleSet;

/// A compiled content-blocking rule list: its identifier, the JSON text it was compiled
/// from and the compiled rules. Immutable once made; any thread.
struct ContentRuleList {
    std::string identifier;
    std::string encodedContentRuleList;
    /// The rules as the browser applies them; none from a store that does not compile.
    std::shared_ptr<const ContentRuleSet> rules;
};

/// Why a rule list could not be looked up or compiled.
struct ContentRuleListError {
    std::string description;
};

/// Where compiled rule lists live across launches, by identifier. Both operations
/// complete exactly once, with a list or with an error, on a thread the store chooses
/// (never inline): callers must not assume the main queue. Any thread.
class ContentRuleListStore {
public:
    using Completion =
        std::function<void(std::shared_ptr<const ContentRuleList> list, std::optional<ContentRuleListError> error)>;

    virtual ~ContentRuleListStore() = default;

    /// The stored list `identifier`, or an error when there is none or it cannot be read.
    virtual void lookUpContentRuleList(std::string identifier, Completion completion) = 0;
    /// Compiles `encodedContentRuleList` (JSON text) and stores it under `identifier`,
    /// replacing a list stored before; an error when the text is no valid rule list.
    virtual void compileContentRuleList(std::string identifier, std::string encodedContentRuleList,
                                        Completion completion) = 0;
};

} // namespace vorn
