#pragma once

#include <tl/expected.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// One language's table of user-visible texts, read from a JSON file of the form
/// {"key": {"value": "text", "comment": "note for translators"}}. An entry without a
/// value (English texts that are their own key) reads as its key, and so does a key the
/// table lacks. Immutable once loaded; any thread.
class StringTable {
public:
    StringTable() = default;

    /// Reads `file`; an error text when it cannot be read or is not such a table.
    [[nodiscard]] static tl::expected<StringTable, std::string> load(const std::filesystem::path& file);

    /// The table of the user's language (see fileForLanguages), loaded on first use and
    /// kept for the run; an empty table, logged, when none can be read.
    [[nodiscard]] static const StringTable& shared();

    /// The user's languages, most preferred first, from LANGUAGE (a list separated by
    /// ":"), then the first of LC_ALL, LC_MESSAGES and LANG that is set. Codeset and
    /// modifier are dropped and each language is followed by its base language
    /// ("de_AT.UTF-8" gives "de_AT", "de"); "C" and "POSIX" are skipped.
    [[nodiscard]] static std::vector<std::string> preferredLanguages();
    /// The bundled table "strings/<language>.json" of the first language in `languages`
    /// that has one, else "strings/en.json"; none when even that is missing.
    [[nodiscard]] static std::optional<std::filesystem::path>
    fileForLanguages(const std::vector<std::string>& languages);

    /// The value of `key`, or the key itself when the table has none.
    [[nodiscard]] std::string text(std::string_view key) const;
    /// The translator comment stored with `key`; none when the table lacks the key.
    [[nodiscard]] std::optional<std::string> comment(std::string_view key) const;
    /// Whether the entry of `key` carries a value of its own.
    [[nodiscard]] bool hasValue(std::string_view key) const;
    /// Every key of the table, in sorted order.
    [[nodiscard]] std::vector<std::string> keys() const;

private:
    struct Entry {
        std::optional<std::string> value;
        std::string comment;
    };
    std::map<std::string, Entry, std::less<>> m_entries;
};

} // namespace vorn
