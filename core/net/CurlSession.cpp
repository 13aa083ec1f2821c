/*
 * Sets up a session's shared core (configuration, event channel, network loops) and hands out
 * tasks bound to it. Each new task is remembered through a weak pointer, so the session can list
 * or abandon tasks without keeping them alive. Delegate events and task lists travel through the
 * core's channel to the delegate queue. Sessions are to be created through make, because attach
 * must run before the first event. Invalidation closes the channel, abandons the remembered tasks
 * and then stops the loops.
 */
#include "core/net/CurlSession.h"

#include "core/foundation/Paths.h"
#include "core/net/CurlShared.h"
#include "core/net/TransferFiles.h"

#include <algorithm>
#include <thread>

namespace vorn::net {
namespace {

constexpr int MOST_NETWORK_THREADS = 4;

std::string threadName(const URLSessionConfiguration& configuration) {
    return configuration.identifier ? "net-backgrnd" : "net-session";
}

// A configured count is raised to at least 1 but has no upper bound. Otherwise the processor count
// decides, held between 1 and 4: 16 processors give 4 threads, and the 0 that hardware_concurrency
// may return gives 1.
std::size_t networkThreads(const URLSessionConfiguration& configuration) {
    if (configuration.networkThreads) {
        return static_cast<std::size_t>(std::max(1, *configuration.networkThreads));
    }
    const auto hardware = static_cast<int>(std::thread::hardware_concurrency());
    return static_cast<std::size_t>(std::clamp(hardware, 1, MOST_NETWORK_THREADS));
}

} // namespace

std::shared_ptr<URLSession> URLSession::make(URLSessionConfiguration configuration,
                                             std::weak_ptr<URLSessionDelegate> delegate, QueuePtr delegateQueue) {
    auto session =
        std::make_shared<CurlSession>(std::move(configuration), std::move(delegate), std::move(delegateQueue));
    // This cannot happen in the constructor, where weak_from_this is still empty. Without it the
    // channel would find no session and drop every event.
    session->attach();
    return session;
}

void URLSession::clearSharedCookies() {
    CurlShared::clearCookies();
}

CurlSession::CurlSession(URLSessionConfiguration configuration, std::weak_ptr<URLSessionDelegate> delegate,
                         QueuePtr delegateQueue) {
    auto temporary = configuration.temporaryDirectory.value_or(Paths::caches() / "transfers");
    auto state = configuration.stateDirectory.value_or(Paths::applicationSupport());
    auto channel = std::make_shared<EventChannel>(std::move(delegateQueue), std::move(delegate));
    // The name, thread count and host limit are read before the configuration is moved into the
    // core.
    const auto name = threadName(configuration);
    const auto threads = networkThreads(configuration);
    const auto perHost = static_cast<long>(std::max(1, configuration.httpMaximumConnectionsPerHost));
    m_core = std::make_shared<SessionCore>(std::move(configuration), std::move(temporary), TransferFiles::makeToken(),
                                           std::move(channel), std::move(state));
    m_core->loops = std::make_unique<TransferLoopSet>(name, threads, perHost);
}

CurlSession::~CurlSession() {
    invalidateAndCancel();
}

void CurlSession::attach() {
    m_core->events->setSession(weak_from_this());
}

std::shared_ptr<URLSessionDataTask> CurlSession::dataTask(URLRequest request) {
    auto task = std::make_shared<SessionDataTask>(m_core, m_core->identifiers.next(), std::move(request),
                                                  SessionTask::Kind::data);
    remember(task);
    return task;
}

std::shared_ptr<URLSessionDownloadTask> CurlSession::downloadTask(URLRequest request) {
    auto task = std::make_shared<SessionDownloadTask>(m_core, m_core->identifiers.next(), std::move(request),
                                                      SessionTask::Kind::download);
    remember(task);
    return task;
}

void CurlSession::remember(const std::shared_ptr<SessionTask>& task) {
    std::lock_guard lock(m_mutex);
    // Each insertion also drops dead and completed entries, so the list does not grow with the
    // session's whole history.
    std::erase_if(m_tasks, [](const std::weak_ptr<SessionTask>& known) {
        auto alive = known.lock();
        return !alive || alive->state() == TaskState::completed;
    });
    m_tasks.push_back(task);
}

std::vector<std::shared_ptr<URLSessionDownloadTask>> CurlSession::unfinishedDownloads() {
    std::vector<std::shared_ptr<URLSessionDownloadTask>> list;
    std::lock_guard lock(m_mutex);
    for (const auto& known : m_tasks) {
        auto task = known.lock();
        if (task && task->kind() == SessionTask::Kind::download && task->state() != TaskState::completed) {
            list.push_back(std::dynamic_pointer_cast<URLSessionDownloadTask>(task));
        }
    }
    return list;
}

void CurlSession::getTasks(std::function<void(std::vector<std::shared_ptr<URLSessionDownloadTask>>)> completion) {
    // The delegate queue is serial and every event passes through it: the answer, queued
    // now, runs before any event that the transfers give after this call.
    m_core->events->deliverAlways([completion = std::move(completion), session = weak_from_this()] {
        std::vector<std::shared_ptr<URLSessionDownloadTask>> list;
        // When the session is gone by then, the completion still runs, with an empty list.
        if (auto alive = std::dynamic_pointer_cast<CurlSession>(session.lock())) {
            list = alive->unfinishedDownloads();
        }
        completion(std::move(list));
    });
}

void CurlSession::invalidateAndCancel() {
    {
        std::lock_guard lock(m_mutex);
        // The destructor calls this too, so a session that was invalidated explicitly passes here
        // a second time and returns.
        if (m_invalidated) {
            return;
        }
        m_invalidated = true;
    }
    // Closed first, so that events from transfers still running during the teardown are dropped on
    // the delegate queue.
    m_core->events->close();
    std::vector<std::shared_ptr<SessionTask>> tasks;
    {
        // Strong pointers are collected under the lock and used after it is released; they keep
        // the tasks alive through the loop below.
        std::lock_guard lock(m_mutex);
        for (const auto& known : m_tasks) {
            if (auto task = known.lock()) {
                tasks.push_back(std::move(task));
            }
        }
        m_tasks.clear();
    }
    for (const auto& task : tasks) {
        task->abandonOnItsLoop();
    }
    // Stopped last, because abandoning a task is work posted to its loop.
    m_core->loops->stop();
}

} // namespace vorn::net
