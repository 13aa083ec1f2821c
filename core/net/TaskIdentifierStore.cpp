#include "core/net/TaskIdentifierStore.h"

#include "core/foundation/AtomicFile.h"
#include "core/foundation/Debug.h"
#include "core/net/HeaderFields.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vorn::net {
namespace {

constexpr const char* COUNTER_FILE = "url-session-task-identifiers";

// Holds an exclusive lock on a file beside the counter, so that two processes never
// reserve the same block.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0) {
            ::close(m_fd); // releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

} // namespace

TaskIdentifierStore::TaskIdentifierStore(std::filesystem::path directory) : m_directory(std::move(directory)) {}

TaskIdentifier TaskIdentifierStore::next() {
    std::lock_guard lock(m_mutex);
    if (m_next >= m_end) {
        reserveBlock();
    }
    return m_next++;
}

void TaskIdentifierStore::reserveBlock() {
    std::error_code error;
    std::filesystem::create_directories(m_directory, error);
    const auto counter = m_directory / COUNTER_FILE;
    FileLock fileLock(m_directory / (std::string(COUNTER_FILE) + ".lock"));

    TaskIdentifier start = 1;
    std::ifstream input(counter);
    if (input) {
        std::stringstream text;
        text << input.rdbuf();
        auto value = text.str();
        value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '\n' || c == ' '; }),
                    value.end());
        if (const auto stored = HeaderFields::parseNonNegative(value); stored && *stored > 0) {
            start = static_cast<TaskIdentifier>(*stored);
        } else {
            // An unreadable counter must not restart the sequence: continue from a value
            // derived from the clock, far above any count an earlier run can have reached.
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            start = static_cast<TaskIdentifier>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
            Debug::log("URLSession: unreadable transfer counter, continuing from " + std::to_string(start));
        }
    }
    // A session started before this one in the same process may hold a later block.
    start = std::max(start, m_end);
    if (!writeFileAtomically(counter, std::to_string(start + BLOCK_SIZE) + "\n")) {
        Debug::log("URLSession: cannot store the transfer counter in " + m_directory.string());
    }
    m_next = start;
    m_end = start + BLOCK_SIZE;
}

} // namespace vorn::net
