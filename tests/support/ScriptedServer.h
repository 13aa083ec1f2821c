#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vorn::test {

/// An HTTP/1.1 server on 127.0.0.1 for tests, scripted per case: each path is answered
/// by a handler (cpp-httplib's request and response), and `serveBytes` makes handlers for
/// the answers a transfer must cope with (ranges served or ignored, a slow steady rate, a
/// connection dropped or stalled part-way). Every request is logged. It serves on its own
/// threads; its members may be called from any thread.
class ScriptedServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct LoggedRequest {
        std::string method;
        std::string path;
        Headers headers;
        /// The first header of that name, compared without regard to case.
        [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
    };

    /// How `serveBytes` answers.
    struct BodyOptions {
        /// A "Range: bytes=a-b" request gets a 206 with "Content-Range" (unless its
        /// "If-Range" names another version than the "ETag" or "Last-Modified" among
        /// `headers`); false: the server ignores "Range" and answers 200 with the whole body.
        bool honourRanges = true;
        /// 0: as fast as the connection takes it; otherwise a steady rate.
        std::size_t bytesPerSecond = 0;
        /// Close the connection once this many bytes of the answer's body are sent.
        std::optional<std::size_t> dropAfter;
        /// Stop sending once this many bytes of the answer's body are sent, until
        /// `releaseStalls` or `stop`.
        std::optional<std::size_t> stallAfter;
        /// "Content-Length" to announce instead of the true one (a lying server: when
        /// larger, the connection closes after the real body).
        std::optional<std::size_t> announcedLength;
        int status = 200;
        /// Extra fields, sent with their names exactly as written.
        Headers headers;

        BodyOptions& ignoringRanges() { return honourRanges = false, *this; }
        BodyOptions& atRate(std::size_t perSecond) { return bytesPerSecond = perSecond, *this; }
        BodyOptions& droppingAfter(std::size_t bytes) { return dropAfter = bytes, *this; }
        BodyOptions& stallingAfter(std::size_t bytes) { return stallAfter = bytes, *this; }
        BodyOptions& announcing(std::size_t length) { return announcedLength = length, *this; }
        BodyOptions& withStatus(int code) { return status = code, *this; }
        BodyOptions& withHeader(std::string name, std::string value) {
            headers.emplace_back(std::move(name), std::move(value));
            return *this;
        }
    };

    /// Listens on a free port.
    ScriptedServer();
    /// Listens on `port` (a server that comes up where a client already waits).
    explicit ScriptedServer(int port);
    /// Listens on `port` once `routes` has set up its routes, so that a waiting client
    /// never meets the server without them.
    ScriptedServer(int port, const std::function<void(ScriptedServer&)>& routes);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    /// "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string url(std::string_view path) const;

    /// Answers GET and HEAD requests for exactly `path` (without the query); other paths get 404.
    void route(const std::string& path, Handler handler);
    [[nodiscard]] Handler serveBytes(std::string body, BodyOptions options);
    [[nodiscard]] Handler serveBytes(std::string body) { return serveBytes(std::move(body), BodyOptions()); }

    [[nodiscard]] std::vector<LoggedRequest> requests() const;
    [[nodiscard]] std::size_t requestCount(std::string_view path) const;
    /// Body bytes that `serveBytes` handlers have handed to the connection so far.
    [[nodiscard]] std::size_t bodyBytesSent() const { return m_bodyBytesSent.load(); }

    void releaseStalls();
    /// Stops listening and ends every answer in progress.
    void stop();

    /// A port on 127.0.0.1 that nothing listens on right now.
    [[nodiscard]] static int freePort();

private:
    void listenOn(int port);
    void answer(const httplib::Request& request, httplib::Response& response);
    /// Waits while stalled; false when the server stops meanwhile.
    bool waitWhileStalled();

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_routes;
    std::vector<LoggedRequest> m_log;

    std::condition_variable m_stallChanged;
    std::uint64_t m_stallGeneration = 0;
    bool m_stopping = false;
    std::atomic<std::size_t> m_bodyBytesSent{0};
};

/// A server on 127.0.0.1 that answers each connection with bytes given verbatim (garbage
/// headers, broken status lines), once the request's head has arrived, then closes it.
/// After `connectionsToServe` connections it stops listening: the port refuses from then on.
/// Runs on its own thread; any thread may call its members.
class RawReplyServer {
public:
    explicit RawReplyServer(std::string reply, std::size_t connectionsToServe = SIZE_MAX);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string url(std::string_view path) const;
    [[nodiscard]] std::size_t connections() const { return m_connections.load(); }

private:
    void serve();

    std::string m_reply;
    const std::size_t m_connectionsToServe;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::size_t> m_connections{0};
    std::thread m_thread;
};

} // namespace vorn::test
