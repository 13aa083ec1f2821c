/*
 * Sets up and tears down the engine around a test, and supplies helpers for waiting on tasks and
 * making test data. The harness builds a manager from a shortened configuration, then installs it
 * and the recording fakes as the shared services; its destructor cancels the tasks before it
 * empties the registry. The store logs writes under a lock, so a test can read them while the
 * engine is still saving.
 */
#include "EngineTestSupport.h"

#include "core/foundation/Settings.h"
#include "tests/support/TestSupport.h"

#include <numeric>
#include <random>
#include <stdexcept>

namespace vorn::test {

void RecordingStore::save(const DownloadEntry& entry) {
    std::lock_guard lock(m_mutex);
    m_writes.push_back(Write{false, entry});
}

// A deletion is logged as an entry with just the id and creation token; its other fields keep
// their defaults and say nothing about the deleted record.
void RecordingStore::deleteEntry(std::int64_t id, const std::string& creationToken) {
    std::lock_guard lock(m_mutex);
    DownloadEntry entry;
    entry.id = id;
    entry.creationToken = creationToken;
    m_writes.push_back(Write{true, entry});
}

// Returns a copy made under the lock, so later writes don't show up in it; call again to see them.
std::vector<RecordingStore::Write> RecordingStore::writes() const {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

EngineHarness::EngineHarness(Options options) {
    Settings::reloadShared();
    auto configuration = DownloadManager::Configuration::standard();
    for (auto* session :
         {&configuration.defaultSession, &configuration.backgroundSession, &configuration.foregroundSession}) {
        // Short limits keep connectivity retries well within the 20 seconds that `waitForStatus`
        // allows by default.
        session->connectivityRetryMin = std::chrono::milliseconds(50);
        session->connectivityRetryMax = std::chrono::milliseconds(200);
    }
    configuration.requestTimeout = options.requestTimeout;
    if (options.fakeNetwork) {
        // The factory has to be in the configuration before the manager is made from it.
        configuration.makeSession = fakes.factory();
    }
    manager = DownloadManager::make(configuration);
    DownloadManager::installShared(manager);
    AlertPresenter::install(alerts);
    Analytics::install(analytics);
    DownloadTaskStore::install(store);
}

EngineHarness::~EngineHarness() {
    for (const auto& [id, task] : manager->downloadTasks) {
        // The loop walks the registry itself, so cancelling must not erase entries from it; they
        // are cleared afterwards in one go.
        task->cancel();
    }
    manager->downloadTasks.clear();
    DownloadManager::installShared(nullptr);
    AlertPresenter::install(nullptr);
    DownloadTaskStore::install(nullptr);
}

std::shared_ptr<DownloadTask> EngineHarness::task(std::int64_t id) const {
    // Looking up with `find` avoids adding an empty entry for an unknown id, as indexing would.
    const auto found = manager->downloadTasks.find(id);
    return found == manager->downloadTasks.end() ? nullptr : found->second;
}

net::HTTPURLResponse rangedAnswer(std::int64_t length) {
    net::HTTPURLResponse response;
    response.statusCode = 200;
    response.headers = {{"Accept-Ranges", "bytes"}, {"Content-Length", std::to_string(length)}, {"ETag", "\"a\""}};
    return response;
}

bool waitForStatus(const DownloadTask& task, DownloadStatus status, std::chrono::milliseconds timeout) {
    return runUntil([&] { return task.status.value() == status; }, timeout);
}

std::int64_t heldBytes(const DownloadTask& task) {
    const auto values = task.bytesWritten.value();
    // The 64-bit start value sets the type of the sum; a plain 0 would add up in `int` and could
    // overflow on large files. No parts gives 0.
    return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

std::string noise(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        // Each byte takes the low eight bits of one generator step, so with the same seed a
        // shorter result is a prefix of a longer one.
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

} // namespace vorn::test
