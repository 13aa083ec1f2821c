/*
 * Serves scripted answers over real sockets: one thread accepts, and each connection gets its own
 * thread that reads one request head, records it, asks the handler for a reply and writes that
 * reply with the requested pacing, cut or stall. One mutex guards the handler, the recorded
 * requests, the connection threads and the open descriptors, while the stop flag is atomic so that
 * the loops can read it without the lock. On destruction accepting ends first, then open
 * connections are shut down, and their threads are joined last.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace vorn::test {
namespace {

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    // The form of `std::equal` with four iterators also compares lengths, so "Range" does not
    // match "Range-Unit". The casts are needed because `std::tolower` is undefined for negative
    // `char` values.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Repeats `send` until all bytes are taken, since one call may accept fewer. False means that the
// peer is gone or the socket was shut down.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // Without `MSG_NOSIGNAL`, a client that closes early would raise SIGPIPE and end the whole
        // test process.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::string trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    const auto first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

std::optional<std::string> LocalHttpServer::Request::header(std::string_view name) const {
    // Names match in any letter case, and the first of several equal headers wins.
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

LocalHttpServer::LocalHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so servers in parallel tests do not collide;
    // `getsockname` reads the choice back.
    address.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listenFd, 64) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof(address);
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because the accept thread uses the listening socket and the handler at once.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_stopped.notify_all();
    // Only the accept thread adds connections. Once it is joined, the lists taken below can gain
    // no further entry.
    m_acceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        // Shutting the sockets down wakes threads blocked in `recv` or `send`, which would
        // otherwise keep the joins waiting.
        for (const int fd : m_openFds) {
            ::shutdown(fd, SHUT_RDWR);
        }
        // The threads are moved out and joined after the lock is released, because `serve` takes
        // the same mutex before it returns; joining under the lock would deadlock.
        connections = std::move(m_connections);
    }
    for (auto& connection : connections) {
        connection.join();
    }
    ::close(m_listenFd);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LocalHttpServer::setHandler(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

LocalHttpServer::Handler LocalHttpServer::handler() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the handler runs without the lock: it may call `requests` or `setHandler`
    // itself, and a slow one does not hold up other connections.
    return m_handler;
}

void LocalHttpServer::acceptLoop() {
    while (!m_stopping) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        // The timeout of 100 ms makes the loop look at `m_stopping` again even when no client
        // connects.
        if (::poll(&waiting, 1, 100) <= 0) {
            continue;
        }
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard lock(m_mutex);
        // Descriptor and thread are registered under one lock, so the destructor sees both, and
        // `serve` cannot remove the descriptor before it is listed.
        m_openFds.push_back(fd);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void LocalHttpServer::serve(int fd) {
    std::string head;
    char buffer[4096];
    // Reads up to the blank line that ends the head. A closed connection or a head of 64 KiB ends
    // the loop too, and what has arrived is parsed as it is. A request body is not interpreted.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t received = ::recv(fd, buffer, sizeof(buffer), 0);
        if (received <= 0) {
            break;
        }
        head.append(buffer, static_cast<std::size_t>(received));
    }
    Request request;
    std::size_t lineStart = 0;
    bool first = true;
    while (true) {
        const auto lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos || lineEnd == lineStart) {
            break;
        }
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            first = false;
            const auto space = line.find(' ');
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 6 - 3 - 1 = 2
            // characters from position 4: "/a".
            const auto secondSpace = line.find(' ', space + 1);
            request.method = line.substr(0, space);
            request.path = line.substr(space + 1, secondSpace - space - 1);
            continue;
        }
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        }
    }
    // A client that connects and leaves without sending a line is neither recorded nor answered.
    if (!request.method.empty()) {
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the handler runs, so a handler that calls `requests` finds its own
            // request there.
            m_requests.push_back(request);
        }
        const Reply reply = handler()(request);
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n";
        for (const auto& [name, value] : reply.headers) {
            out += name + ": " + value + "\r\n";
        }
        if (!reply.closeDelimited) {
            out += "Content-Length: " +
                   std::to_string(reply.contentLength.value_or(static_cast<std::int64_t>(reply.body.size()))) + "\r\n";
        }
        out += "Connection: close\r\n\r\n";
        bool open = sendAll(fd, out.data(), out.size());
        // Cut and stall shorten what is sent, not what was announced: with a body of 1000 bytes
        // and `cutAfter` 300 the header still says 1000 unless `contentLength` overrides it, and
        // the client sees a truncated body. If both are set, the smaller one counts.
        std::int64_t limit = static_cast<std::int64_t>(reply.body.size());
        if (reply.cutAfter) {
            limit = std::min(limit, *reply.cutAfter);
        }
        if (reply.stallAfter) {
            limit = std::min(limit, *reply.stallAfter);
        }
        // A paced body goes out in 50 blocks a second, one per 20 ms: 1000 bytes per second give
        // blocks of 20. The minimum of 1 keeps the loop advancing at very low rates.
        const std::int64_t block = reply.bytesPerSecond ? std::max<std::int64_t>(*reply.bytesPerSecond / 50, 1) : limit;
        std::int64_t sent = 0;
        while (open && sent < limit && !m_stopping) {
            const std::int64_t size = std::min(block, limit - sent);
            open = sendAll(fd, reply.body.data() + sent, static_cast<std::size_t>(size));
            sent += size;
            if (reply.bytesPerSecond) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (reply.stallAfter && open) {
            std::unique_lock lock(m_mutex);
            m_stopped.wait(lock, [this] { return m_stopping.load(); });
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    // Removing and closing happen under one lock. Otherwise the destructor could shut down a
    // descriptor number that is already closed and reused.
    std::lock_guard lock(m_mutex);
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    ::close(fd);
}

LocalHttpServer::Reply LocalHttpServer::serveFile(const Request& request, const std::string& body,
                                                  const std::string& etag) {
    Reply reply;
    reply.headers = {{"Accept-Ranges", "bytes"}, {"ETag", etag}};
    const auto range = request.header("Range");
    // Without a byte range the whole body goes out with the default status 200. `If-Range` is not
    // consulted.
    if (!range || !range->starts_with("bytes=")) {
        reply.body = body;
        return reply;
    }
    const std::string spec = range->substr(6);
    const auto dash = spec.find('-');
    const std::int64_t from = std::stoll(spec.substr(0, dash));
    const std::int64_t size = static_cast<std::int64_t>(body.size());
    // The end is inclusive and held to the last byte. For 1000 bytes, "bytes=900-" gives 900 to
    // 999, and "bytes=900-5000" gives the same.
    std::int64_t to = size - 1;
    if (dash + 1 < spec.size()) {
        to = std::min<std::int64_t>(to, std::stoll(spec.substr(dash + 1)));
    }
    // A start at or past the end, such as "bytes=1000-" for 1000 bytes, gets 416 with the real
    // size in "Content-Range".
    if (from >= size || from > to) {
        reply.status = 416;
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return reply;
    }
    reply.status = 206;
    reply.headers.emplace_back("Content-Range",
                               "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size));
    reply.body = body.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
    return reply;
}

} // namespace vorn::test
