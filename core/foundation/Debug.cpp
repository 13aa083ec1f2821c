#include "core/foundation/Debug.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace vorn {
namespace {

struct Sinks {
    std::mutex mutex;
    std::map<int, std::shared_ptr<Debug::Sink>> sinks;
    int nextId = 1;
    std::atomic<bool> toStderr{true};
};

Sinks& sinks() {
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
    std::string text(line);
    if (all.toStderr) {
        std::string withNewline = text + '\n';
        std::fwrite(withNewline.data(), 1, withNewline.size(), stderr);
    }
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
