/*
 * Keeps settings in memory as raw JSON and translates to typed values only at the edge. A write
 * goes through encode into m_raw, and persistLocked then rewrites the whole file while the same
 * lock is still held. A typed read goes through value, which locks and decodes, then falls back to
 * the default of the key's table row. Reads never write back, so a default or a clamped number
 * does not reach the file by being read.
 */
#include "core/foundation/Settings.h"

#include "core/foundation/AtomicFile.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vorn {
namespace {

using Json = nlohmann::json;
// Files already written hold dates under this marker, and encode and decode must agree on it: with
// another marker, stored dates would read as absent.
constexpr const char* DATE_TAG = "$date";

Json encode(const SettingsValue& value) {
    return std::visit(
        [](const auto& item) -> Json {
            using V = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<V, SettingsDate>) {
                // Dates are stored as whole milliseconds since the epoch, so finer precision is
                // lost: 1.2345 seconds is written as 1234 and reads back as 1.234 seconds.
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(item.time_since_epoch()).count();
                return Json{{DATE_TAG, ms}};
            } else {
                return Json(item);
            }
        },
        value);
}

// Values that this store did not write (a hand-edited file) may have no SettingsValue
// form; they are kept in the file and read as absent.
std::optional<SettingsValue> decode(const Json& json) {
    if (json.is_boolean()) {
        return json.get<bool>();
    }
    // Only whole numbers match here. A fraction such as 2.5 falls through every test and reads as
    // absent.
    if (json.is_number_integer()) {
        return json.get<std::int64_t>();
    }
    if (json.is_string()) {
        return json.get<std::string>();
    }
    // An empty array passes too, since all_of is true for no elements, and gives an empty list.
    // One item that is not a string makes the whole array read as absent.
    if (json.is_array() && std::all_of(json.begin(), json.end(), [](const Json& item) { return item.is_string(); })) {
        return json.get<std::vector<std::string>>();
    }
    // The size test keeps an object with further members from being taken for a date. The contains
    // test has to come before the lookups, because operator[] on a const object requires the key
    // to exist.
    if (json.is_object() && json.size() == 1 && json.contains(DATE_TAG) && json[DATE_TAG].is_number_integer()) {
        return SettingsDate(std::chrono::milliseconds(json[DATE_TAG].get<std::int64_t>()));
    }
    return std::nullopt;
}

// Gives a default only when the row's default holds exactly type V. Asking for an integer under
// "blockAds", whose default is a bool, yields none, and the caller then uses its own zero value.
template <typename V> std::optional<V> fixedDefault(std::string_view key) {
    if (const auto* row = settingsDefinition(key); row && row->fixedDefault) {
        if (const auto* value = std::get_if<V>(&*row->fixedDefault)) {
            return *value;
        }
    }
    return std::nullopt;
}

// The slot is allocated once and never freed, so no static destructor closes the store while other
// code still uses it at exit.
std::unique_ptr<Settings>& sharedSlot() {
    static auto* slot = new std::unique_ptr<Settings>();
    return *slot;
}

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

// No lock is needed while loading, as no other thread can know the object yet.
Settings::Settings(std::filesystem::path file) : m_file(std::move(file)) {
    load();
}

Settings& Settings::shared() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<Settings>(Paths::settingsFile());
    }
    return *slot;
}

// The assignment destroys the previous store, so references obtained earlier from shared() dangle
// afterwards.
void Settings::reloadShared() {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::make_unique<Settings>(Paths::settingsFile());
}

void Settings::load() {
    std::ifstream input(m_file, std::ios::binary);
    // A file that cannot be opened, such as one that does not exist yet, simply leaves the store
    // empty; the first change writes it.
    if (!input) {
        return;
    }
    std::stringstream text;
    text << input.rdbuf();
    input.close();
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw. Valid
    // JSON whose top level is not an object, such as [1], is treated the same way below.
    const Json parsed = Json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        auto aside = m_file;
        aside += ".broken";
        std::error_code error;
        // Without this move the next persistLocked would replace the user's text with the new,
        // nearly empty store. The error_code form keeps a failed rename from throwing.
        std::filesystem::rename(m_file, aside, error);
        Debug::log("Settings file " + m_file.string() + " is not valid JSON; moved aside to " + aside.string() +
                   ", starting with defaults");
        return;
    }
    for (const auto& [key, json] : parsed.items()) {
        m_raw[key] = json;
    }
}

// The caller must hold m_mutex. It is not recursive, so locking it again here would deadlock. A
// failed write is only logged: memory keeps the change, and the next successful write includes it.
void Settings::persistLocked() const {
    Json document = Json::object();
    for (const auto& [key, json] : m_raw) {
        document[key] = json;
    }
    if (!writeFileAtomically(m_file, document.dump(2) + "\n")) {
        Debug::log("Could not write settings file " + m_file.string());
    }
}

std::optional<SettingsValue> Settings::value(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_raw.find(key);
    return found == m_raw.end() ? std::nullopt : decode(found->second);
}

// Looks at the raw entry, so a value that decode cannot represent counts as present here although
// value returns none for it.
bool Settings::hasValue(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    return m_raw.find(key) != m_raw.end();
}

void Settings::set(std::string_view key, SettingsValue value) {
    std::lock_guard lock(m_mutex);
    m_raw[std::string(key)] = encode(value);
    persistLocked();
}

void Settings::setIfAbsent(std::string_view key, const std::optional<SettingsValue>& value) {
    if (!value) {
        return;
    }
    std::lock_guard lock(m_mutex);
    // Test and write share one lock, so two threads cannot both find the key absent. An entry of
    // an unexpected form also counts as present and is not overwritten.
    if (m_raw.find(key) != m_raw.end()) {
        return;
    }
    m_raw[std::string(key)] = encode(*value);
    persistLocked();
}

void Settings::remove(std::string_view key) {
    std::lock_guard lock(m_mutex);
    // Removing an absent key does not touch the file.
    if (const auto found = m_raw.find(key); found != m_raw.end()) {
        m_raw.erase(found);
        persistLocked();
    }
}

std::int64_t Settings::integer(std::string_view key) const {
    const auto stored = value(key);
    const auto* number = stored ? std::get_if<std::int64_t>(&*stored) : nullptr;
    std::int64_t result = number ? *number : fixedDefault<std::int64_t>(key).value_or(0);
    // The range applies to whatever was chosen above. With "chunkNumber" held to 1 to 12, a stored
    // 40 reads as 12 and a stored 0 as 1, while the file keeps 40 or 0.
    if (const auto* row = settingsDefinition(key); row && row->range) {
        result = std::clamp(result, row->range->first, row->range->second);
    }
    return result;
}

bool Settings::boolean(std::string_view key) const {
    const auto stored = value(key);
    const auto* flag = stored ? std::get_if<bool>(&*stored) : nullptr;
    return flag ? *flag : fixedDefault<bool>(key).value_or(false);
}

std::optional<std::string> Settings::string(std::string_view key) const {
    const auto stored = value(key);
    const auto* text = stored ? std::get_if<std::string>(&*stored) : nullptr;
    return text ? std::optional<std::string>(*text) : fixedDefault<std::string>(key);
}

std::vector<std::string> Settings::stringList(std::string_view key) const {
    const auto stored = value(key);
    const auto* list = stored ? std::get_if<std::vector<std::string>>(&*stored) : nullptr;
    return list ? *list : fixedDefault<std::vector<std::string>>(key).value_or(std::vector<std::string>{});
}

// Unlike the other typed reads this consults no table default, because date rows carry none; the
// caller has to handle an absent date.
std::optional<SettingsDate> Settings::date(std::string_view key) const {
    const auto stored = value(key);
    const auto* moment = stored ? std::get_if<SettingsDate>(&*stored) : nullptr;
    return moment ? std::optional<SettingsDate>(*moment) : std::nullopt;
}

} // namespace vorn
