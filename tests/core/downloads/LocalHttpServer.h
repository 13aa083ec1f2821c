#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vorn::test {

/// A small HTTP/1.1 server on 127.0.0.1 for the engine's tests, scripted per request:
/// every answer is exactly what the handler returns, so a test can ignore "Range", cut a
/// body short, stall, or answer 401 and 429. One thread per connection; every
/// connection is closed after its answer. Stopped (and its threads joined) by the
/// destructor.
class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
    };

    struct Reply {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        /// Content-Length sent; the body's size when none. Omitted when `closeDelimited`.
        std::optional<std::int64_t> contentLength;
        /// No Content-Length: the body ends when the connection closes.
        bool closeDelimited = false;
        /// Send only this many body bytes, then close the connection.
        std::optional<std::int64_t> cutAfter;
        /// Send this many body bytes, then send nothing until the server stops.
        std::optional<std::int64_t> stallAfter;
        /// Pace the body: at most this many bytes per second.
        std::optional<std::int64_t> bytesPerSecond;
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    /// "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string url(const std::string& path) const;
    /// Every request received so far, in order.
    [[nodiscard]] std::vector<Request> requests() const;
    void setHandler(Handler handler);

    /// A reply that serves `body` like a file server: "Accept-Ranges: bytes", the given
    /// validators, and a 206 with "Content-Range" for a single "bytes=a-b" or "bytes=a-".
    [[nodiscard]] static Reply serveFile(const Request& request, const std::string& body,
                                         const std::string& etag = "\"v1\"");

private:
    void acceptLoop();
    void serve(int fd);
    Handler handler() const;

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    Handler m_handler;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_connections;
    std::vector<int> m_openFds;
};

} // namespace vorn::test
