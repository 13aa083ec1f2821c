#pragma once

#include "core/net/SessionCore.h"
#include "core/net/SessionTask.h"
#include "core/net/URLSession.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vorn::net {

/// `URLSession` over libcurl: a few network threads per session, each with its own multi
/// handle (TransferLoopSet).
/// Any thread; events arrive on the delegate queue.
class CurlSession final : public URLSession {
public:
    CurlSession(URLSessionConfiguration configuration, std::weak_ptr<URLSessionDelegate> delegate,
                QueuePtr delegateQueue);
    ~CurlSession() override;
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    [[nodiscard]] const URLSessionConfiguration& configuration() const override { return m_core->configuration; }
    [[nodiscard]] std::shared_ptr<URLSessionDataTask> dataTask(URLRequest request) override;
    [[nodiscard]] std::shared_ptr<URLSessionDownloadTask> downloadTask(URLRequest request) override;
    void getTasks(std::function<void(std::vector<std::shared_ptr<URLSessionDownloadTask>>)> completion) override;
    void invalidateAndCancel() override;

    /// Called once by `URLSession::make`, when the session is owned by a shared pointer.
    void attach();

private:
    void remember(const std::shared_ptr<SessionTask>& task);
    [[nodiscard]] std::vector<std::shared_ptr<URLSessionDownloadTask>> unfinishedDownloads();

    std::shared_ptr<SessionCore> m_core;
    std::mutex m_mutex; // guards m_tasks
    std::vector<std::weak_ptr<SessionTask>> m_tasks;
    bool m_invalidated = false;
};

} // namespace vorn::net
