/*
 * Turns entries into finished lines in memory and appends them to the file when flushed. Lines
 * reach the file in the order they were queued, under one mutex that guards both the queue and the
 * writing.
 */
#include "core/app/EventLog.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace vorn {
namespace {

std::string timestamp(std::chrono::system_clock::time_point moment) {
    // A moment 1500 ms after the epoch splits into second 1 and remainder 500, giving
    // "1970-01-01T00:00:01.500Z".
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%s.%03dZ", date, static_cast<int>(milliseconds % 1000));
    return text;
}

} // namespace

EventLog::EventLog(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path EventLog::defaultFile() {
    return Paths::applicationSupport() / "events.jsonl";
}

void EventLog::append(nlohmann::json entry) {
    // Replaces any "time" the caller put in.
    entry["time"] = timestamp(std::chrono::system_clock::now());
    // Texts from pages may hold invalid UTF-8; they are written with replacement
    // characters instead of failing. dump() without indent keeps the entry on one line.
    std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Taken only now, so threads can build their lines side by side.
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(line));
}

void EventLog::write(nlohmann::json entry) {
    append(std::move(entry));
    flush();
}

bool EventLog::flush() {
    std::lock_guard lock(m_mutex);
    // With nothing queued, no folder or file is created.
    if (m_pending.empty()) {
        return true;
    }
    std::error_code error;
    // The error code keeps this from throwing; without the folder the open below fails, which
    // shows up in `written`.
    std::filesystem::create_directories(m_file.parent_path(), error);
    std::ofstream output(m_file, std::ios::binary | std::ios::app);
    for (const auto& line : m_pending) {
        output << line << '\n';
    }
    output.flush();
    const bool written = static_cast<bool>(output);
    if (!written) {
        Debug::log("Could not write the event log " + m_file.string());
    }
    m_pending.clear();
    return written;
}

} // namespace vorn
