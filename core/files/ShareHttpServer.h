#pragma once

#include "core/files/ShareServerLimits.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <map>
#include <string>

namespace vorn {

/// The HTTP server under the file-sharing server: cpp-httplib's request handling over a
/// connection loop of our own, which knows every open connection. That lets `stopServing`
/// end a stalled upload, a slow download or an idle keep-alive connection at once instead
/// of waiting for their timeouts, lets a handler ask for the connection to close after
/// its answer (a body left unread cannot be followed by another request), and keeps to
/// the limits: connections beyond the caps are closed at once, slow heads are cut.
///
/// Configured on one thread before it listens; then `listen_after_bind` runs on a thread
/// of its own and connections on its pool. `stopServing` may be called from any thread.
class ShareHttpServer final : public httplib::Server {
public:
    explicit ShareHttpServer(ShareServerLimits limits);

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
    /// Counts `sock` among the open connections; false when the server stops or its client
    /// address already has as many as it may.
    bool track(socket_t sock);
    void untrack(socket_t sock);

    ShareServerLimits m_limits;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    /// Every open connection and its client's address.
    std::map<socket_t, std::string> m_connections;
};

} // namespace vorn
