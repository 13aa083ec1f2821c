#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace vorn {

/// The local record of the outside clients (product analytics, app analytics, crash and
/// usage reporting): one JSON object per line, appended to a file under Application
/// Support. Nothing leaves the machine. Any thread.
class EventLog {
public:
    explicit EventLog(std::filesystem::path file = defaultFile());

    /// `Paths::applicationSupport()/events.jsonl`.
    [[nodiscard]] static std::filesystem::path defaultFile();

    /// Keeps `entry` (a JSON object) until the next `flush`, stamped with the present
    /// moment as "time" (ISO 8601, UTC, milliseconds).
    void append(nlohmann::json entry);
    /// `append`, then `flush`.
    void write(nlohmann::json entry);
    /// Appends the kept entries to the file. False when the file could not be written;
    /// the entries are dropped then (the log is best effort and must not grow without end).
    bool flush();

    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::vector<std::string> m_pending;
};

} // namespace vorn
