/*
 * Picks a language file from the environment and serves its texts by key. shared ties the steps
 * together: preferredLanguages builds the candidate list, fileForLanguages finds the first bundled
 * file among them, and load parses it. Each failure on that path ends in an empty table, so
 * lookups still work and show the keys instead of stopping the program.
 */
#include "core/foundation/StringTable.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace vorn {
namespace {

// An empty variable counts as unset, so LC_ALL="" lets LC_MESSAGES decide. The pointer belongs to
// the environment and is meant to be used at once, not kept.
const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Adds "de_AT" and then "de" for a locale name such as "de_AT.UTF-8@euro".
void addLanguage(std::string_view locale, std::vector<std::string>& languages) {
    // Cutting the codeset first lets "C.UTF-8" be recognised as "C" and skipped below.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return;
    }
    const auto add = [&](std::string_view language) {
        // Earlier entries keep their place. "de_AT:fr:de" gives de_AT, de, fr, because the base
        // language is added right after its region and the later "de" is a duplicate.
        if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
            languages.emplace_back(language);
        }
    };
    add(locale);
    if (const auto separator = locale.find_first_of("_-"); separator != std::string_view::npos) {
        add(locale.substr(0, separator));
    }
}

} // namespace

tl::expected<StringTable, std::string> StringTable::load(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        return tl::unexpected("cannot open " + file.string());
    }
    nlohmann::json json;
    try {
        // Parsing may throw here, unlike in the settings store, because the exception's message
        // becomes part of the returned error text.
        json = nlohmann::json::parse(input);
    } catch (const nlohmann::json::exception& error) {
        return tl::unexpected(file.string() + " is not valid JSON: " + error.what());
    }
    if (!json.is_object()) {
        return tl::unexpected(file.string() + " does not hold an object");
    }
    StringTable table;
    for (const auto& [key, item] : json.items()) {
        if (!item.is_object()) {
            // One malformed entry rejects the whole file; no partly filled table is returned.
            return tl::unexpected(file.string() + ": the entry of \"" + key + "\" is not an object");
        }
        Entry entry;
        // A missing or non-string value is not an error: the entry stays without one, and text
        // then returns its key.
        if (const auto value = item.find("value"); value != item.end() && value->is_string()) {
            entry.value = value->get<std::string>();
        }
        if (const auto comment = item.find("comment"); comment != item.end() && comment->is_string()) {
            entry.comment = comment->get<std::string>();
        }
        table.m_entries.emplace(key, std::move(entry));
    }
    return table;
}

const StringTable& StringTable::shared() {
    // The initialiser runs once, even when several threads call first, so later changes to the
    // environment have no effect. A file that is found but fails to load gives the empty table; no
    // further language is tried.
    static const StringTable table = [] {
        const auto file = fileForLanguages(preferredLanguages());
        if (!file) {
            Debug::log("[StringTable] no string table found; texts show as their keys");
            return StringTable();
        }
        auto loaded = load(*file);
        if (!loaded) {
            Debug::log("[StringTable] " + loaded.error() + "; texts show as their keys");
            return StringTable();
        }
        // The move hands over the loaded map; returning *loaded directly would copy it.
        return std::move(*loaded);
    }();
    return table;
}

std::vector<std::string> StringTable::preferredLanguages() {
    std::vector<std::string> languages;
    if (const char* list = environment("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            // Empty pieces, as in "de::fr", reach addLanguage as empty names and are ignored
            // there. Without a colon, the substr below takes all that is left and the loop ends.
            const auto colon = rest.find(':');
            addLanguage(rest.substr(0, colon), languages);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* locale = environment(name)) {
            addLanguage(locale, languages);
            // The first variable that is set decides, even when it adds nothing: LC_ALL=C hides
            // LANG=de_DE.
            break;
        }
    }
    return languages;
}

std::optional<std::filesystem::path> StringTable::fileForLanguages(const std::vector<std::string>& languages) {
    for (const auto& language : languages) {
        // A language name never leaves the strings folder.
        if (language.find_first_of("/\\") != std::string::npos || language == "..") {
            continue;
        }
        // Names are tried exactly as listed, so "de_AT" reaches strings/de.json only through the
        // "de" that addLanguage placed after it.
        if (auto file = Resources::path("strings/" + language + ".json")) {
            return file;
        }
    }
    return Resources::path("strings/en.json");
}

std::string StringTable::text(std::string_view key) const {
    const auto found = m_entries.find(key);
    // An empty value is treated like a missing one, so a blank translation shows its key rather
    // than nothing. hasValue applies the same test and must change together with this one.
    if (found == m_entries.end() || !found->second.value || found->second.value->empty()) {
        return std::string(key);
    }
    return *found->second.value;
}

std::optional<std::string> StringTable::comment(std::string_view key) const {
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    // A key that exists without a comment gives an empty string, not none.
    return found->second.comment;
}

bool StringTable::hasValue(std::string_view key) const {
    const auto found = m_entries.find(key);
    return found != m_entries.end() && found->second.value && !found->second.value->empty();
}

std::vector<std::string> StringTable::keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) {
        keys.push_back(key);
    }
    return keys;
}

} // namespace vorn
