#pragma once

#include "core/net/HeaderFields.h"
#include "core/net/SessionCore.h"
#include "core/net/TransferLoop.h"
#include "core/net/URLSession.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vorn::net {

/// One transfer over libcurl, shared by data and download transfers. Its public members
/// may be called from any thread: they read a snapshot under a lock, or hand the work to
/// its network thread: the one of the session's loops that it is given when it is first
/// resumed or stopped, and keeps. Everything below "network thread" is touched only there.
class SessionTask : public virtual URLSessionTask, public std::enable_shared_from_this<SessionTask> {
public:
    enum class Kind { data, download };

    SessionTask(std::shared_ptr<SessionCore> core, TaskIdentifier identifier, URLRequest request, Kind kind);
    ~SessionTask() override;
    SessionTask(const SessionTask&) = delete;
    SessionTask& operator=(const SessionTask&) = delete;

    [[nodiscard]] TaskIdentifier taskIdentifier() const override { return m_identifier; }
    [[nodiscard]] const URLRequest& originalRequest() const override { return m_request; }
    [[nodiscard]] TaskState state() const override;
    [[nodiscard]] std::optional<HTTPURLResponse> response() const override;
    [[nodiscard]] std::optional<URLError> error() const override;
    [[nodiscard]] bool answersRequestedRange() const override;

    void resume() override;
    void cancel() override;

    [[nodiscard]] Kind kind() const { return m_kind; }

    /// Any thread: stops on its network thread without a delegate event (the session is
    /// being invalidated and stops its loops after this).
    void abandonOnItsLoop();

protected:
    /// Any thread: the work of `URLSessionDownloadTask::cancelByProducingResumeData`.
    void stopProducingResumeData(std::function<void(std::optional<ResumeData>)> completion);

private:
    using Clock = std::chrono::steady_clock;
    enum class Decision { none, pending, allowed, cancelled };

    /// Any thread: this transfer's loop, given on the first call.
    [[nodiscard]] TransferLoop& loop();

    // Network thread.
    void abandon();
    void start();
    [[nodiscard]] std::optional<URLError> configureTransfer();
    void waitForConnectivity();
    [[nodiscard]] bool hasNetworkToGoOver() const;
    void onDone(CURLcode result);
    void completeDownload();
    void complete(std::optional<URLError> error);
    void releaseLoop();
    void stopTransfer();
    void releaseTransfer();
    void decide(ResponseDisposition disposition);
    [[nodiscard]] bool acceptFinalHeaders();
    [[nodiscard]] std::optional<ResumeData> handOverFile();
    void deleteFile();
    void reportProgress();
    void deliverProgress(Clock::time_point now);

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* task);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* task);
    static int onProgress(void* task, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                          curl_off_t uploaded);
    std::size_t handleHeaderLine(std::string_view line);
    std::size_t handleBody(const char* data, std::size_t length);
    int handleProgress(curl_off_t downloaded, curl_off_t uploaded);

    void setSnapshot(const std::function<void()>& change);
    [[nodiscard]] std::shared_ptr<URLSessionDataTask> asDataTask();
    [[nodiscard]] std::shared_ptr<URLSessionDownloadTask> asDownloadTask();

    const std::shared_ptr<SessionCore> m_core;
    const TaskIdentifier m_identifier;
    const URLRequest m_request;
    const Kind m_kind;

    mutable std::mutex m_mutex; // guards the snapshot
    TaskState m_state = TaskState::suspended;
    std::optional<HTTPURLResponse> m_response;
    std::optional<URLError> m_error;
    bool m_answersRange = false;

    std::once_flag m_loopGiven;
    std::size_t m_loopIndex = 0; // written once, under m_loopGiven
    bool m_hasLoop = false;      // written once, under m_loopGiven
    bool m_loopReleased = false; // network thread, then the destructor

    // Network thread.
    bool m_finished = false;
    bool m_running = false;
    TransferLoop::TimerId m_retryTimer = 0;
    std::chrono::milliseconds m_backoff{0};
    CURL* m_easy = nullptr;
    curl_slist* m_sentHeaders = nullptr;
    std::optional<std::int64_t> m_requestedStart; // first byte asked for by "Range"
    std::optional<URLError::Code> m_abortReason;

    int m_blockStatus = 0;
    HeaderList m_blockHeaders;
    bool m_finalHeaders = false;
    bool m_lastBlockRedirected = false;
    bool m_trustworthy = false;              // the body bytes are those the request asked for
    std::optional<std::int64_t> m_bodyLimit; // a 206 for the asked range ends after these

    Decision m_decision = Decision::none;
    bool m_paused = false;
    std::optional<CURLcode> m_doneWhilePending;

    int m_fd = -1;
    std::filesystem::path m_file;
    std::int64_t m_written = 0;
    std::int64_t m_reported = 0;
    std::optional<std::int64_t> m_expected;
    Clock::time_point m_lastReport;
    Clock::time_point m_lastActivity;
    curl_off_t m_lastDownloaded = 0;
    curl_off_t m_lastUploaded = 0;
};

/// A data transfer of the default session.
class SessionDataTask final : public SessionTask, public URLSessionDataTask {
public:
    using SessionTask::SessionTask;
};

/// A download transfer whose body goes to a file.
class SessionDownloadTask final : public SessionTask, public URLSessionDownloadTask {
public:
    using SessionTask::SessionTask;
    void cancelByProducingResumeData(std::function<void(std::optional<ResumeData>)> completion) override {
        stopProducingResumeData(std::move(completion));
    }
};

} // namespace vorn::net
