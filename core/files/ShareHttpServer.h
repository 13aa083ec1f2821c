#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>

namespace vorn {

/// The HTTP server under the file-sharing server: cpp-httplib's request handling over a
/// connection loop of our own, which knows every open connection. That lets `stopServing`
/// end a stalled upload, a slow download or an idle keep-alive connection at once instead
/// of waiting for their timeouts, and lets a handler ask for the connection to close after
/// its answer (a body left unread cannot be followed by another request).
///
/// Configured on one thread before it listens; then `listen_after_bind` runs on a thread
/// of its own and connections on its pool. `stopServing` may be called from any thread.
class ShareHttpServer final : public httplib::Server {
public:
    struct Timeouts {
        /// How long a request may go without a byte arriving.
        std::chrono::seconds read{30};
        /// How long an answer may go without the client taking a byte.
        std::chrono::seconds write{30};
        /// How long a connection may wait idle for its next request.
        std::chrono::seconds keepAlive{5};
        /// How long a request line and its headers may take from their first byte, however
        /// steadily the bytes trickle in.
        std::chrono::seconds head{30};
    };

    ShareHttpServer(Timeouts timeouts, std::size_t threads);

    /// Stops listening and cuts every open connection; `listen_after_bind` then returns
    /// once their handlers have returned.
    void stopServing();
    /// Set once `stopServing` began; handlers of long requests watch it.
    [[nodiscard]] const std::atomic<bool>& stoppingFlag() const { return m_stopping; }

    /// Called from a handler: the connection closes once `response` is sent (it says so),
    /// after the client had a moment to stop sending, so that it reads the answer rather
    /// than a reset.
    static void closeConnectionAfterAnswer(httplib::Response& response);

private:
    bool process_and_close_socket(socket_t sock) override;
    bool track(socket_t sock);
    void untrack(socket_t sock);

    Timeouts m_timeouts;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::set<socket_t> m_connections;
};

} // namespace vorn
