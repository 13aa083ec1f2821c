#pragma once

#include "core/foundation/SettingsKeys.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// The settings store: one typed value per key, persisted as JSON in one file that is
/// replaced atomically on every change. Any thread.
///
/// Typed reads never fail: a key without a value, or whose value has another type than
/// the key's row in the settings table, reads as that row's default (0, false, empty
/// for keys outside the table); integers with a range ("chunkNumber", "searchEngine")
/// read as the nearest value inside it. A stored value of another type is kept as it is.
class Settings {
public:
    /// Opens the store kept in `file`. A file that is not valid JSON is moved aside
    /// (kept beside it with a ".broken" suffix) and the store starts empty.
    explicit Settings(std::filesystem::path file);

    /// The application's store, in `Paths::settingsFile()`, opened on first use.
    static Settings& shared();
    /// Reopens the shared store from the current `Paths::settingsFile()` (tests that
    /// point HOME elsewhere). Not to be called while other threads use the store.
    static void reloadShared();

    [[nodiscard]] std::optional<SettingsValue> value(std::string_view key) const;
    [[nodiscard]] bool hasValue(std::string_view key) const;
    void set(std::string_view key, SettingsValue value);
    /// Stores `value` only when the key has no value and `value` is given; otherwise nothing.
    void setIfAbsent(std::string_view key, const std::optional<SettingsValue>& value);
    void remove(std::string_view key);

    [[nodiscard]] std::int64_t integer(std::string_view key) const;
    [[nodiscard]] bool boolean(std::string_view key) const;
    [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
    [[nodiscard]] std::vector<std::string> stringList(std::string_view key) const;
    [[nodiscard]] std::optional<SettingsDate> date(std::string_view key) const;

    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }

private:
    void load();
    void persistLocked() const;

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    // The JSON form of every value, so that values without a typed form are written
    // back unchanged.
    std::map<std::string, nlohmann::json, std::less<>> m_raw;
};

} // namespace vorn
