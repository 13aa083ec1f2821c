#include "core/app/LocalContentRuleListStore.h"

#include "core/foundation/FileContents.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace vorn {
namespace {

using Json = nlohmann::json;

std::string ruleProblem(std::size_t index, const std::string& problem) {
    return "Rule " + std::to_string(index) + " " + problem;
}

bool hasStringMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string();
}

// An identifier becomes a file name, so it is held to a plain name that cannot leave
// the store's folder.
bool isPlainIdentifier(std::string_view identifier) {
    const auto allowed = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
    };
    return !identifier.empty() && identifier.size() <= 128 && identifier.front() != '.' &&
           std::all_of(identifier.begin(), identifier.end(), allowed);
}

std::optional<std::filesystem::path> fileFor(const std::filesystem::path& folder, std::string_view identifier) {
    if (!isPlainIdentifier(identifier)) {
        return std::nullopt;
    }
    return folder / (std::string(identifier) + ".json");
}

ContentRuleListError invalidIdentifier(const std::string& identifier) {
    return ContentRuleListError{"\"" + identifier + "\" is no valid rule list identifier"};
}

} // namespace

LocalContentRuleListStore::LocalContentRuleListStore(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_queue(Queue::makeSerial("content-rules")) {}

std::filesystem::path LocalContentRuleListStore::defaultFolder() {
    return Paths::applicationSupport() / "content-rules";
}

std::optional<ContentRuleListError> LocalContentRuleListStore::validate(std::string_view text) {
    const Json rules = Json::parse(text, nullptr, false);
    if (rules.is_discarded()) {
        return ContentRuleListError{"The rule list is not valid JSON"};
    }
    if (!rules.is_array()) {
        return ContentRuleListError{"The rule list is not a JSON array"};
    }
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const Json& rule = rules[index];
        if (!rule.is_object()) {
            return ContentRuleListError{ruleProblem(index, "is not an object")};
        }
        const auto trigger = rule.find("trigger");
        if (trigger == rule.end() || !trigger->is_object()) {
            return ContentRuleListError{ruleProblem(index, "has no \"trigger\" object")};
        }
        if (!hasStringMember(*trigger, "url-filter")) {
            return ContentRuleListError{ruleProblem(index, "has no string \"url-filter\" in its trigger")};
        }
        const auto action = rule.find("action");
        if (action == rule.end() || !action->is_object()) {
            return ContentRuleListError{ruleProblem(index, "has no \"action\" object")};
        }
        if (!hasStringMember(*action, "type")) {
            return ContentRuleListError{ruleProblem(index, "has no string \"type\" in its action")};
        }
    }
    return std::nullopt;
}

void LocalContentRuleListStore::lookUpContentRuleList(std::string identifier, Completion completion) {
    // The work holds copies, not the store: a completion may run after the store is gone.
    m_queue->async([folder = m_folder, identifier = std::move(identifier), completion = std::move(completion)] {
        const auto file = fileFor(folder, identifier);
        if (!file) {
            completion(nullptr, invalidIdentifier(identifier));
            return;
        }
        const auto text = readFileContents(*file);
        if (!text) {
            completion(nullptr, ContentRuleListError{"No rule list named \"" + identifier + "\" is stored"});
            return;
        }
        // A stored list that no longer validates (a damaged file) is as good as none.
        if (auto problem = validate(*text)) {
            completion(nullptr, ContentRuleListError{"The stored rule list \"" + identifier +
                                                     "\" is damaged: " + problem->description});
            return;
        }
        completion(std::make_shared<const ContentRuleList>(ContentRuleList{identifier, *text}), std::nullopt);
    });
}

void LocalContentRuleListStore::compileContentRuleList(std::string identifier, std::string encodedContentRuleList,
                                                       Completion completion) {
    m_queue->async([folder = m_folder, identifier = std::move(identifier), text = std::move(encodedContentRuleList),
                    completion = std::move(completion)] {
        const auto file = fileFor(folder, identifier);
        if (!file) {
            completion(nullptr, invalidIdentifier(identifier));
            return;
        }
        if (auto problem = validate(text)) {
            completion(nullptr, std::move(problem));
            return;
        }
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (!writeFileAtomically(*file, text)) {
            completion(nullptr, ContentRuleListError{"The rule list could not be written to " + file->string()});
            return;
        }
        completion(std::make_shared<const ContentRuleList>(ContentRuleList{identifier, text}), std::nullopt);
    });
}

} // namespace vorn
