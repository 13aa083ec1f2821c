#pragma once

#include "core/services/ContentRuleListStore.h"
#include "core/foundation/Queue.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace vorn {

/// The rule-list store of this build: compiling turns the JSON text into a
/// `ContentRuleSet` (an error naming the first rule it cannot apply, and nothing stored)
/// and keeps the text in `<folder>/<identifier>.json`; a look-up compiles the kept text
/// again (a file that no longer compiles counts as missing) and keeps the compiled rules
/// for later look-ups. Any thread; completions run on the store's own serial queue, in
/// the order the requests were made.
class LocalContentRuleListStore final : public ContentRuleListStore {
public:
    /// A store in `folder` (created on the first compile).
    explicit LocalContentRuleListStore(std::filesystem::path folder = defaultFolder());

    /// `Paths::applicationSupport()/content-rules`.
    [[nodiscard]] static std::filesystem::path defaultFolder();
    /// Why `text` is no rule list this browser can apply, or none when it is one.
    [[nodiscard]] static std::optional<ContentRuleListError> validate(std::string_view text);

    void lookUpContentRuleList(std::string identifier, Completion completion) override;
    void compileContentRuleList(std::string identifier, std::string encodedContentRuleList,
                                Completion completion) override;

private:
    /// Compiled lists by identifier; touched on the store's queue only.
    using Cache = std::map<std::string, std::shared_ptr<const ContentRuleList>>;

    std::filesystem::path m_folder;
    QueuePtr m_queue;
    std::shared_ptr<Cache> m_cache;
};

} // namespace vorn
