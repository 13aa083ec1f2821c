#pragma once

#include "core/services/Alert.h"
#include "core/services/Analytics.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadTaskStore.h"

#include "FakeSession.h"
#include "tests/support/RecordingServices.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorn::test {

/// Keeps every save and deletion in the order they ran; `loadAll` gives `stored`.
class RecordingStore final : public DownloadTaskStore {
public:
    struct Write {
        bool deletion = false;
        DownloadEntry entry;
    };
    void save(const DownloadEntry& entry) override;
    void deleteEntry(std::int64_t id, const std::string& creationToken) override;
    std::vector<DownloadEntry> loadAll() override { return stored; }
    [[nodiscard]] std::vector<Write> writes() const;

    std::vector<DownloadEntry> stored;

private:
    mutable std::mutex m_mutex;
    std::vector<Write> m_writes;
};

/// The engine's collaborators for one test: a manager with short time-outs installed as
/// the shared one, and the recording fakes installed in their places.
struct EngineHarness {
    struct Options {
        /// Fake sessions that never touch the network, kept in `fakes`.
        bool fakeNetwork = false;
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(60);
    };
    EngineHarness() : EngineHarness(Options{}) {}
    explicit EngineHarness(Options options);
    ~EngineHarness();

    std::shared_ptr<DownloadManager> manager;
    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
    FakeSessions fakes;

    /// The registered download `id`, or none.
    [[nodiscard]] std::shared_ptr<DownloadTask> task(std::int64_t id) const;
};

/// The answer of a server that serves ranges of a file of `length` bytes, with a validator.
net::HTTPURLResponse rangedAnswer(std::int64_t length);

/// Runs the main loop until `task` has `status`; false after `timeout`.
bool waitForStatus(const DownloadTask& task, DownloadStatus status,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));

/// The sum of the bytes the parts hold.
std::int64_t heldBytes(const DownloadTask& task);

/// `size` bytes of reproducible noise.
std::string noise(std::size_t size, std::uint32_t seed);

} // namespace vorn::test
