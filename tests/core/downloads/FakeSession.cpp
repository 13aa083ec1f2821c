/*
 * Stands in for URL sessions without any network: tasks are only recorded, and a test plays the
 * server by answering them itself. Sessions come from the factory, which also files each one by
 * kind so that the test can reach it. Results of cancelling and of listing tasks arrive through
 * the main queue, so the main loop must run before they are seen, whereas probe answers reach the
 * delegate directly.
 */
#include "FakeSession.h"

#include "core/foundation/Queue.h"

namespace vorn::test {

void FakeSession::Task::cancelByProducingResumeData(std::function<void(std::optional<net::ResumeData>)> completion) {
    // The state changes at once, but the completion runs later and always gets no resume data, so
    // callers take the path without it.
    m_state = net::TaskState::canceling;
    Queue::main()->async([completion = std::move(completion)] { completion(std::nullopt); });
}

FakeSession::FakeSession(net::URLSessionConfiguration configuration, std::weak_ptr<net::URLSessionDelegate> delegate)
    : m_configuration(std::move(configuration)), m_delegate(std::move(delegate)) {}

std::shared_ptr<net::URLSessionDataTask> FakeSession::dataTask(net::URLRequest request) {
    // Data and download tasks draw on one counter and one list, so numbers don't repeat within a
    // session and `tasks` keeps creation order.
    auto task = std::make_shared<Task>(m_next++, std::move(request));
    tasks.push_back(task);
    return task;
}

std::shared_ptr<net::URLSessionDownloadTask> FakeSession::downloadTask(net::URLRequest request) {
    auto task = std::make_shared<Task>(m_next++, std::move(request));
    tasks.push_back(task);
    return task;
}

void FakeSession::getTasks(std::function<void(std::vector<std::shared_ptr<net::URLSessionDownloadTask>>)> completion) {
    // The list is copied when the call is made; changing `runningForGetTasks` before the
    // completion runs has no effect on it.
    Queue::main()->async([completion = std::move(completion), running = runningForGetTasks] { completion(running); });
}

void FakeSession::answerProbe(Task& task, const net::HTTPURLResponse& response) {
    // Stored before the delegate is called, so the task already carries its response in both
    // callbacks. If the delegate is gone, this is all that happens.
    task.m_response = response;
    if (auto delegate = m_delegate.lock()) {
        // The delegate's disposition is ignored: whatever it picks, the task then completes as
        // cancelled, the way a probe ends once its headers are in.
        delegate->didReceiveResponse(*this, task, response, [](net::ResponseDisposition) {});
        delegate->didComplete(*this, task, net::URLError{net::URLError::Code::cancelled, "cancelled", {}});
    }
}

std::function<std::shared_ptr<net::URLSession>(net::URLSessionConfiguration, std::weak_ptr<net::URLSessionDelegate>,
                                               QueuePtr)>
FakeSessions::factory() {
    return [this](net::URLSessionConfiguration configuration, std::weak_ptr<net::URLSessionDelegate> delegate,
                  QueuePtr) -> std::shared_ptr<net::URLSession> {
        // Both flags are read before the configuration is moved into the session, after which it
        // can't be relied on.
        const bool isBackground = configuration.identifier.has_value();
        const bool waits = configuration.waitsForConnectivity;
        auto session = std::make_shared<FakeSession>(std::move(configuration), std::move(delegate));
        // An identifier decides first, so a background session that also waits for connectivity is
        // still filed here. A later session of the same kind replaces the earlier one.
        if (isBackground) {
            this->background = session;
        } else if (waits) {
            foreground = session;
        } else {
            defaultSession = session;
        }
        return session;
    };
}

} // namespace vorn::test
