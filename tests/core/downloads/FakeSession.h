#pragma once

#include "core/net/URLSession.h"

#include <memory>
#include <vector>

namespace vorn::test {

/// A URL session that never touches the network: it records the transfers made on it,
/// and a test delivers their answers through the session's delegate. Main queue.
class FakeSession final : public net::URLSession {
public:
    class Task : public net::URLSessionDataTask, public net::URLSessionDownloadTask {
    public:
        Task(net::TaskIdentifier identifier, net::URLRequest request) : m_identifier(identifier), m_request(request) {}
        net::TaskIdentifier taskIdentifier() const override { return m_identifier; }
        const net::URLRequest& originalRequest() const override { return m_request; }
        net::TaskState state() const override { return m_state; }
        std::optional<net::HTTPURLResponse> response() const override { return m_response; }
        std::optional<net::URLError> error() const override { return std::nullopt; }
        bool answersRequestedRange() const override { return true; }
        void resume() override { m_state = net::TaskState::running; }
        void cancel() override { m_state = net::TaskState::canceling; }
        void cancelByProducingResumeData(std::function<void(std::optional<net::ResumeData>)> completion) override;

        net::TaskState m_state = net::TaskState::suspended;
        std::optional<net::HTTPURLResponse> m_response;

    private:
        net::TaskIdentifier m_identifier;
        net::URLRequest m_request;
    };

    FakeSession(net::URLSessionConfiguration configuration, std::weak_ptr<net::URLSessionDelegate> delegate);

    const net::URLSessionConfiguration& configuration() const override { return m_configuration; }
    std::shared_ptr<net::URLSessionDataTask> dataTask(net::URLRequest request) override;
    std::shared_ptr<net::URLSessionDownloadTask> downloadTask(net::URLRequest request) override;
    void getTasks(std::function<void(std::vector<std::shared_ptr<net::URLSessionDownloadTask>>)> completion) override;
    void invalidateAndCancel() override {}

    /// Delivers `response` to the probe `task` as the session would.
    void answerProbe(Task& task, const net::HTTPURLResponse& response);

    std::vector<std::shared_ptr<Task>> tasks;
    std::vector<std::shared_ptr<net::URLSessionDownloadTask>> runningForGetTasks;

private:
    net::URLSessionConfiguration m_configuration;
    std::weak_ptr<net::URLSessionDelegate> m_delegate;
    net::TaskIdentifier m_next = 1;
};

/// The manager's session factory that makes fake sessions and keeps them for the test.
struct FakeSessions {
    std::shared_ptr<FakeSession> defaultSession;
    std::shared_ptr<FakeSession> background;
    std::shared_ptr<FakeSession> foreground;
    [[nodiscard]] std::function<std::shared_ptr<net::URLSession>(net::URLSessionConfiguration,
                                                                 std::weak_ptr<net::URLSessionDelegate>, QueuePtr)>
    factory();
};

} // namespace vorn::test
