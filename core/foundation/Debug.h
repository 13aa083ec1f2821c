#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// The one log facade. Each call is one line. Lines go to stderr (unless turned off)
/// and to every sink that is installed. Any thread; a line is never split.
class Debug {
public:
    using Sink = std::function<void(const std::string& line)>;

    static void log(std::string_view line);

    /// Installs a sink; the returned id removes it again.
    static int addSink(Sink sink);
    static void removeSink(int id);
    /// Turns the copy on stderr on or off (headless tools keep stderr for their own output).
    static void setStderrEnabled(bool enabled);
};

/// A fraction as log lines show it: the shortest form with six significant digits
/// ("0.5", "1", "0.333333"). Any thread.
[[nodiscard]] std::string formatProgress(float value);

/// Collects the lines logged while it lives, for tests.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const;
    /// True when some captured line contains `text`.
    [[nodiscard]] bool contains(std::string_view text) const;
    [[nodiscard]] std::size_t count(std::string_view text) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_sink;
};

} // namespace vorn
