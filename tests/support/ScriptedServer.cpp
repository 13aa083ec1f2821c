#include "tests/support/ScriptedServer.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn::test {
namespace {

// Header names compare without regard to case; the casts matter because `tolower` is undefined for
// negative `char` values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The byte range [first, last] that a single-range "bytes=" header asks for in a body of
// `size` bytes; none when there is no header, it is not understood, or it cannot be served.
struct ByteRange {
    std::size_t first;
    std::size_t last;
};

// With 1000 bytes, "bytes=200-299" gives 200 to 299, "bytes=900-5000" is clamped to 900 to 999,
// and "bytes=-100" gives 900 to 999. No result with `unsatisfiable` false means the header is
// ignored and the whole body sent; with it true the caller answers 416, as for "bytes=1000-".
std::optional<ByteRange> parseRange(const std::string& header, std::size_t size, bool& unsatisfiable) {
    unsatisfiable = false;
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos || size == 0) {
        // An empty body has no byte to give, so any range asked of it is unsatisfiable.
        unsatisfiable = !header.empty() && size == 0;
        return std::nullopt;
    }
    const auto spec = header.substr(6);
    const auto dash = spec.find('-');
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    const auto firstText = spec.substr(0, dash);
    const auto lastText = spec.substr(dash + 1);
    try {
        if (firstText.empty()) { // suffix: the last n bytes
            // A suffix longer than the body means the whole body; without the clamp `size - count`
            // would wrap around.
            const auto count = std::min<std::size_t>(std::stoull(lastText), size);
            return ByteRange{size - count, size - 1};
        }
        const auto first = static_cast<std::size_t>(std::stoull(firstText));
        if (first >= size) {
            unsatisfiable = true;
            return std::nullopt;
        }
        const auto last = lastText.empty() ? size - 1 : std::min<std::size_t>(std::stoull(lastText), size - 1);
        if (last < first) {
            return std::nullopt;
        }
        return ByteRange{first, last};
    } catch (const std::exception&) {
        // `stoull` throws on text without a number and on overflow; both count as a header not
        // understood.
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> ScriptedServer::LoggedRequest::header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (sameName(field, name)) {
            return value;
        }
    }
    return std::nullopt;
}

ScriptedServer::ScriptedServer() {
    listenOn(0);
}

ScriptedServer::ScriptedServer(int port) {
    listenOn(port);
}

// Routes are in place before the port opens, so even a client already retrying this port never
// gets a 404 for them. `m_port` is set only afterwards, so `routes` cannot use `url()`.
ScriptedServer::ScriptedServer(int port, const std::function<void(ScriptedServer&)>& routes) {
    routes(*this);
    listenOn(port);
}

ScriptedServer::~ScriptedServer() {
    stop();
}

void ScriptedServer::listenOn(int port) {
    m_server = std::make_unique<httplib::Server>();
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        LoggedRequest logged{request.method, request.path, {}};
        for (const auto& [name, value] : request.headers) {
            logged.headers.emplace_back(name, value);
        }
        std::lock_guard lock(m_mutex);
        m_log.push_back(std::move(logged));
        // Unhandled lets cpp-httplib carry on to the normal handler; this hook only records, so
        // requests that end in a 404 are logged too.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto dispatch = [this](const httplib::Request& request, httplib::Response& response) { answer(request, response); };
    // A single catch-all pattern leaves the choice of route to `answer`, so `route()` works while
    // the server is running.
    m_server->Get(".*", dispatch);
    m_server->set_keep_alive_max_count(1000);
    // Head and body go out in separate writes: without this, each small answer waits for
    // the client's delayed acknowledgement.
    m_server->set_tcp_nodelay(true);
    // Stopping waits for idle keep-alive connections; keep that wait short.
    m_server->set_keep_alive_timeout(1);
    if (port == 0) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
    } else {
        m_port = m_server->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (m_port <= 0) {
        throw std::runtime_error("ScriptedServer: cannot listen on 127.0.0.1");
    }
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // Waits for the accept loop, so that a `stop()` right after construction finds a running
    // server to stop.
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string ScriptedServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void ScriptedServer::route(const std::string& path, Handler handler) {
    std::lock_guard lock(m_mutex);
    // Replaces the handler of a path already routed; an answer in progress keeps its own copy of
    // the old one.
    m_routes[path] = std::move(handler);
}

void ScriptedServer::answer(const httplib::Request& request, httplib::Response& response) {
    // The handler is copied under the lock and called without it: handlers from `serveBytes` lock
    // the same mutex and would deadlock otherwise.
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_routes.find(request.path); found != m_routes.end()) {
            handler = found->second;
        }
    }
    if (!handler) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    handler(request, response);
}

// The handler settles status, headers and range, then leaves a content provider that cpp-httplib
// calls repeatedly until the announced length is sent. Offsets in the provider, and so `dropAfter`
// and `stallAfter`, count from the start of the bytes being sent, not of the whole body: for a
// range from 200, offset 50 is byte 250. The handler uses this server's mutex and counters, so it
// must not outlive it.
ScriptedServer::Handler ScriptedServer::serveBytes(std::string body, BodyOptions options) {
    // Shared because the provider still reads the body after the handler has returned; answers
    // running at once use one copy.
    auto shared = std::make_shared<const std::string>(std::move(body));
    return [this, shared, options](const httplib::Request& request, httplib::Response& response) {
        // The ranges are ours to answer (or to ignore); cpp-httplib would otherwise cut
        // every answer to the asked range by itself.
        const_cast<httplib::Request&>(request).ranges.clear();
        const auto& whole = *shared;
        std::size_t first = 0;
        std::size_t length = whole.size();
        response.status = options.status;
        // "If-Range" that names another version than this one asks for the whole body.
        const auto validator = [&options](std::string_view name) -> std::optional<std::string> {
            for (const auto& [field, value] : options.headers) {
                if (sameName(field, name)) {
                    return value;
                }
            }
            return std::nullopt;
        };
        // A validator that the options do not define is empty and equals no header value, so the
        // range is then ignored.
        const bool sameVersion = !request.has_header("If-Range") ||
                                 request.get_header_value("If-Range") == validator("ETag") ||
                                 request.get_header_value("If-Range") == validator("Last-Modified");
        // For "bytes=200-299" of 1000 bytes this sets `first` to 200, `length` to 100 and status
        // 206. When the range is ignored, `options.status` and the full length stay.
        if (options.honourRanges && sameVersion && request.has_header("Range")) {
            bool unsatisfiable = false;
            if (const auto range = parseRange(request.get_header_value("Range"), whole.size(), unsatisfiable)) {
                first = range->first;
                length = range->last - range->first + 1;
                response.status = 206;
                response.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                         std::to_string(range->last) + "/" +
                                                         std::to_string(whole.size()));
            } else if (unsatisfiable) {
                // Returns before the scripted headers are added, so a 416 carries no "ETag" or
                // other header from the options.
                response.status = 416;
                response.set_header("Content-Range", "bytes */" + std::to_string(whole.size()));
                response.set_content("", "text/plain");
                return;
            }
        }
        for (const auto& [name, value] : options.headers) {
            response.set_header(name, value);
        }
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(m_mutex);
            // Remembers the generation at the time of the request: a later `releaseStalls()` frees
            // this answer, while requests that come after it stall again.
            generation = m_stallGeneration;
        }
        const std::size_t real = length;
        // Announcing 1000 bytes with 600 to send makes the client expect 400 more when the
        // connection is cut.
        const std::size_t announced = options.announcedLength.value_or(real);
        const auto started = std::chrono::steady_clock::now();
        response.set_content_provider(
            announced, "application/octet-stream",
            [this, shared, first, real, options, generation, started](std::size_t offset, std::size_t,
                                                                      httplib::DataSink& sink) {
                if (offset >= real) {
                    return false; // announced more than there is: cut the connection
                }
                if (options.dropAfter && offset >= *options.dropAfter) {
                    return false;
                }
                if (options.stallAfter && offset >= *options.stallAfter) {
                    std::unique_lock lock(m_mutex);
                    // Waiting frees the mutex, so other requests go on. Once released, the
                    // generation stays different, and later calls for this answer pass straight
                    // through.
                    m_stallChanged.wait(lock, [&] { return m_stopping || m_stallGeneration != generation; });
                    if (m_stopping) {
                        return false;
                    }
                }
                // A paced body goes out in about 50 pieces a second: 1,000,000 bytes per second
                // gives pieces of 20,000. Rates below 50 still send one byte at a time, since an
                // empty piece would make no progress.
                std::size_t chunk = options.bytesPerSecond > 0 ? std::max<std::size_t>(1, options.bytesPerSecond / 50)
                                                               : std::size_t(256 * 1024);
                chunk = std::min(chunk, real - offset);
                // Shortens the piece to end exactly at the cut. With `dropAfter` 300,000 the
                // pieces are 262,144 and 37,856 bytes, and the next call drops the connection.
                if (options.dropAfter && offset < *options.dropAfter) {
                    chunk = std::min(chunk, *options.dropAfter - offset);
                }
                if (options.stallAfter && offset < *options.stallAfter) {
                    chunk = std::min(chunk, *options.stallAfter - offset);
                }
                if (options.bytesPerSecond > 0) {
                    // A steady pace: byte n leaves at n / rate seconds after the start.
                    const auto due = started + std::chrono::microseconds(offset * 1000000 / options.bytesPerSecond);
                    std::unique_lock lock(m_mutex);
                    // Waits on the condition variable rather than sleeping, so `stop()` can end a
                    // slow body at once. Due times are counted from the start, so delays do not
                    // add up: at 1,000,000 bytes per second, offset 20,000 is due after 20 ms.
                    if (m_stallChanged.wait_until(lock, due, [&] { return m_stopping; })) {
                        return false;
                    }
                }
                if (!sink.write(shared->data() + first + offset, chunk)) {
                    return false;
                }
                // Counts body bytes accepted by the sink, without heads and without answers made
                // by other handlers.
                m_bodyBytesSent += chunk;
                return true;
            });
    };
}

std::vector<ScriptedServer::LoggedRequest> ScriptedServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::size_t ScriptedServer::requestCount(std::string_view path) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_log.begin(), m_log.end(), [&](const LoggedRequest& request) { return request.path == path; }));
}

void ScriptedServer::releaseStalls() {
    {
        std::lock_guard lock(m_mutex);
        // Changed under the mutex, so a body between checking its condition and going to sleep
        // cannot miss the notification.
        ++m_stallGeneration;
    }
    m_stallChanged.notify_all();
}

void ScriptedServer::stop() {
    {
        std::lock_guard lock(m_mutex);
        // Must come before the server is stopped: stalled or paced bodies hold its worker threads,
        // and the join below would wait for them forever.
        m_stopping = true;
    }
    m_stallChanged.notify_all();
    if (m_server) {
        m_server->stop();
    }
    // Lets the destructor call this again after an explicit `stop()`.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

int ScriptedServer::freePort() {
    // A port below the kernel's ephemeral range (32768 and up): every server that binds
    // port 0 and every outgoing connection gets an ephemeral one, so no other test
    // process running at the same time can take this port before the caller uses it.
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> candidates(20000, 32767);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Random rather than counting up, so that test processes running at once rarely try the
        // same port.
        const int port = candidates(random);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        // The bind is only a probe: the socket is closed straight away and the port is not
        // reserved for the caller.
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        if (bound) {
            return port;
        }
    }
    throw std::runtime_error("freePort: cannot bind 127.0.0.1");
}

// Binds port 0 and reads the port chosen by the kernel back with `getsockname`. The thread starts
// last, when the socket listens and `m_port` is set.
RawReplyServer::RawReplyServer(std::string reply, std::size_t connectionsToServe)
    : m_reply(std::move(reply)), m_connectionsToServe(connectionsToServe) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    // As cpp-httplib binds: a ScriptedServer can take the port while our closed connections
    // still wait out their TIME_WAIT.
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(m_listener);
        throw std::runtime_error("RawReplyServer: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

RawReplyServer::~RawReplyServer() {
    // Set before the shutdown that wakes `accept4`, so the thread sees it and leaves its loop. The
    // descriptor is closed only after the join, as its number could otherwise be reused while the
    // thread still accepts on it.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
}

std::string RawReplyServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

// Handles one connection at a time; further clients wait in the listen backlog.
void RawReplyServer::serve() {
    while (!m_stopping) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (m_stopping) {
                return;
            }
            continue;
        }
        ++m_connections;
        std::string head;
        char buffer[4096];
        // Reads up to the blank line that ends a request head, which may arrive in several pieces.
        // If the client closes early, the reply is still attempted.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                break;
            }
            head.append(buffer, static_cast<std::size_t>(got));
        }
        std::size_t sent = 0;
        while (sent < m_reply.size()) {
            // `send` may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a closed
            // connection into an error instead of a SIGPIPE that would kill the test process.
            const ssize_t wrote = ::send(connection, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        ::shutdown(connection, SHUT_WR);
        // Reads until the client closes: closing a socket with unread data can reset the
        // connection and lose the end of the reply.
        while (::recv(connection, buffer, sizeof(buffer), 0) > 0) {
        }
        ::close(connection);
        // With 2 connections to serve, the third is refused. The check follows the reply, so a
        // value of 0 still serves one.
        if (m_connections >= m_connectionsToServe) {
            // A listening socket that is shut down stops listening: the port refuses from now on.
            ::shutdown(m_listener, SHUT_RDWR);
            return;
        }
    }
}

} // namespace vorn::test
