#pragma once

#include "core/services/ContentRuleListStore.h"
#include "core/foundation/Queue.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace vorn {

/// The rule-list store of this build: "compiling" checks that the text is a JSON array
/// of rules (each an object with a "trigger" object holding a string "url-filter" and
/// an "action" object holding a string "type") and keeps the text in
/// `<folder>/<identifier>.json`; a look-up returns the kept text. The browser's rule
/// engine reads the lists from here. Any thread; completions run on the store's own
/// serial queue, in the order the requests were made.
class LocalContentRuleListStore final : public ContentRuleListStore {
public:
    /// A store in `folder` (created on the first compile).
    explicit LocalContentRuleListStore(std::filesystem::path folder = defaultFolder());

    /// `Paths::applicationSupport()/content-rules`.
    [[nodiscard]] static std::filesystem::path defaultFolder();
    /// Why `text` is no rule list, or none when it is one.
    [[nodiscard]] static std::optional<ContentRuleListError> validate(std::string_view text);

    void lookUpContentRuleList(std::string identifier, Completion completion) override;
    void compileContentRuleList(std::string identifier, std::string encodedContentRuleList,
                                Completion completion) override;

private:
    std::filesystem::path m_folder;
    QueuePtr m_queue;
};

} // namespace vorn
