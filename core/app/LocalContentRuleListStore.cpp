/*
 * Compiles rule-list texts and keeps each one both as a file in a folder and, compiled, in an
 * in-memory cache. Look-ups and compiles run as blocks on one serial queue, which lets them share
 * the cache without a lock. A look-up goes from the identifier check to the cache and then to the
 * file; a compile goes from the check through compiling and writing to the cache. Each path ends
 * in one completion call, with either a list or an error.
 */
#include "core/app/LocalContentRuleListStore.h"

#include "core/browser/ContentRuleSet.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/FileContents.h"
#include "core/foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace vorn {
namespace {

// An identifier becomes a file name, so it is held to a plain name that cannot leave
// the store's folder.
bool isPlainIdentifier(std::string_view identifier) {
    // `std::isalnum` is undefined for negative values, which a plain char can hold for bytes above
    // 0x7F, hence the cast.
    const auto allowed = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
    };
    // Refusing a leading dot rules out "." and "..", and a slash is not among the allowed
    // characters, so "../x" fails while "ads.v2" passes and becomes "ads.v2.json".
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

tl::expected<std::shared_ptr<const ContentRuleList>, ContentRuleListError> compiled(const std::string& identifier,
                                                                                    std::string text) {
    auto rules = ContentRuleSet::compile(text);
    if (!rules) {
        return tl::unexpected(ContentRuleListError{rules.error().message});
    }
    // The text is moved only after it was compiled; from here on the list owns it, and callers
    // must read it there.
    return std::make_shared<const ContentRuleList>(ContentRuleList{identifier, std::move(text), std::move(*rules)});
}

} // namespace

LocalContentRuleListStore::LocalContentRuleListStore(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_queue(Queue::makeSerial("content-rules")), m_cache(std::make_shared<Cache>()) {}

std::filesystem::path LocalContentRuleListStore::defaultFolder() {
    return Paths::applicationSupport() / "content-rules";
}

std::optional<ContentRuleListError> LocalContentRuleListStore::validate(std::string_view text) {
    // The compiled rules are dropped: this answers on the caller's thread and touches neither
    // folder nor cache.
    auto rules = ContentRuleSet::compile(text);
    if (!rules) {
        return ContentRuleListError{rules.error().message};
    }
    return std::nullopt;
}

void LocalContentRuleListStore::lookUpContentRuleList(std::string identifier, Completion completion) {
    // The work holds copies, not the store: a completion may run after the store is gone.
    m_queue->async(
        [folder = m_folder, cache = m_cache, identifier = std::move(identifier), completion = std::move(completion)] {
            const auto file = fileFor(folder, identifier);
            if (!file) {
                completion(nullptr, invalidIdentifier(identifier));
                return;
            }
            // A hit skips the file altogether, so a change to the file on disk goes unnoticed
            // while its list is cached.
            if (const auto found = cache->find(identifier); found != cache->end()) {
                completion(found->second, std::nullopt);
                return;
            }
            auto text = readFileContents(*file);
            if (!text) {
                completion(nullptr, ContentRuleListError{"No rule list named \"" + identifier + "\" is stored"});
                return;
            }
            // A stored list that no longer compiles (a damaged file) is as good as none.
            auto list = compiled(identifier, std::move(*text));
            if (!list) {
                completion(nullptr, ContentRuleListError{"The stored rule list \"" + identifier +
                                                         "\" is damaged: " + list.error().description});
                return;
            }
            (*cache)[identifier] = *list;
            completion(*list, std::nullopt);
        });
}

void LocalContentRuleListStore::compileContentRuleList(std::string identifier, std::string encodedContentRuleList,
                                                       Completion completion) {
    m_queue->async([folder = m_folder, cache = m_cache, identifier = std::move(identifier),
                    text = std::move(encodedContentRuleList), completion = std::move(completion)]() mutable {
        const auto file = fileFor(folder, identifier);
        if (!file) {
            completion(nullptr, invalidIdentifier(identifier));
            return;
        }
        // Compiling comes before any disk access, so a text with a bad rule leaves the stored file
        // and the cached list as they were.
        auto list = compiled(identifier, std::move(text));
        if (!list) {
            completion(nullptr, list.error());
            return;
        }
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // The cache changes only after the write succeeded; on failure look-ups keep getting the
        // earlier cached list, if there was one.
        if (!writeFileAtomically(*file, (*list)->encodedContentRuleList)) {
            completion(nullptr, ContentRuleListError{"The rule list could not be written to " + file->string()});
            return;
        }
        (*cache)[identifier] = *list;
        completion(*list, std::nullopt);
    });
}

} // namespace vorn
