/*
 * Sends each log line to stderr and to a set of installed callbacks, all kept in one process-wide
 * Sinks object. A line is first made valid UTF-8, then written with a single fwrite, then handed
 * to a copy of the sink list, so no lock is held while sinks run. DebugCapture is one such sink:
 * it registers itself on construction, gathers lines under its own mutex and unregisters on
 * destruction.
 */
#include "core/foundation/Debug.h"

#include "core/foundation/PercentEncoding.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace vorn {
namespace {

struct Sinks {
    std::mutex mutex;
    // Shared ownership keeps a callable alive while log() still uses it, even if removeSink()
    // erases its entry meanwhile.
    std::map<int, std::shared_ptr<Debug::Sink>> sinks;
    int nextId = 1;
    std::atomic<bool> toStderr{true};
};

// `text` with each byte that no well-formed UTF-8 character holds replaced by U+FFFD.
std::string withReplacementCharacters(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead >= 0xC0) {
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        }
        const auto character = text.substr(at, std::min(length, text.size() - at));
        if (lead < 0x80 || (character.size() == length && isValidUtf8(character))) {
            result.append(character);
            at += character.size();
        } else {
            result.append("\xEF\xBF\xBD");
            // Steps over one byte only, so a good character right after a broken lead survives: C3
            // 41 gives U+FFFD, then "A".
            ++at;
        }
    }
    return result;
}

Sinks& sinks() {
    // Never destroyed, so destructors of static objects can still log at exit.
    static auto* instance = new Sinks();
    return *instance;
}

} // namespace

std::string formatProgress(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

void Debug::log(std::string_view line) {
    auto& all = sinks();
    // Lines are for reading: bytes that are not UTF-8 (a name from a URL, a folder of
    // another encoding) show as U+FFFD.
    std::string text = isValidUtf8(line) ? std::string(line) : withReplacementCharacters(line);
    if (all.toStderr) {
        std::string withNewline = text + '\n';
        std::fwrite(withNewline.data(), 1, withNewline.size(), stderr);
    }
    // The copy lets a sink add or remove sinks without deadlocking on the mutex.
    std::vector<std::shared_ptr<Sink>> current;
    {
        std::lock_guard lock(all.mutex);
        for (const auto& [id, sink] : all.sinks) {
            current.push_back(sink);
        }
    }
    for (const auto& sink : current) {
        (*sink)(text);
    }
}

int Debug::addSink(Sink sink) {
    auto& all = sinks();
    std::lock_guard lock(all.mutex);
    const int id = all.nextId++;
    all.sinks.emplace(id, std::make_shared<Sink>(std::move(sink)));
    return id;
}

void Debug::removeSink(int id) {
    auto& all = sinks();
    std::lock_guard lock(all.mutex);
    all.sinks.erase(id);
}

void Debug::setStderrEnabled(bool enabled) {
    sinks().toStderr = enabled;
}

// m_sink is declared last, so the mutex and the list exist before the first line can arrive.
DebugCapture::DebugCapture()
    : m_sink(Debug::addSink([this](const std::string& line) {
          std::lock_guard lock(m_mutex);
          m_lines.push_back(line);
      })) {}

DebugCapture::~DebugCapture() {
    Debug::removeSink(m_sink);
}

std::vector<std::string> DebugCapture::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool DebugCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

std::size_t DebugCapture::count(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    std::size_t found = 0;
    // Counts lines, not occurrences: a line with `text` in it twice adds one, and an empty `text`
    // matches every line.
    for (const auto& line : m_lines) {
        if (line.find(text) != std::string::npos) {
            ++found;
        }
    }
    return found;
}

void DebugCapture::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace vorn
