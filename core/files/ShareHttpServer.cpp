#include "core/files/ShareHttpServer.h"

#include "core/files/ShareConnectionPool.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace vorn {
namespace {

constexpr std::size_t KEEP_ALIVE_MAX_REQUESTS = 100;
// After an answer to a request whose body was not read: how long the rest of the body is
// read and dropped before the connection closes.
constexpr auto LINGER = std::chrono::seconds(2);
constexpr std::size_t LINGER_MAX_BYTES = 64 * 1024 * 1024;
// The most a request line and its headers may take together. cpp-httplib reads a whole
// line before it checks its length, so a line without an end would otherwise grow in
// memory for as long as the client sends.
constexpr std::size_t HEAD_MAX_BYTES = 64 * 1024;

struct ConnectionState {
    bool closeAfterAnswer = false;
};

thread_local ConnectionState* t_connection = nullptr;

// Waits until `sock` is ready for `events` or `timeout` passes; true when ready (a
// connection that was shut down counts as ready: its next read or write fails at once).
bool waitFor(int sock, short events, std::chrono::milliseconds timeout) {
    pollfd watched{sock, events, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

void describe(const sockaddr_storage& address, std::string& ip, int& port) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text.data(), text.size());
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text.data(), text.size());
        port = ntohs(v6->sin6_port);
    }
    ip = text.data();
}

// One connection's bytes, with a small read buffer: the request parser reads its lines
// byte by byte. One stream serves every request of the connection, so bytes of a next
// request that arrived early are not lost.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int sock, ShareServerLimits limits) : m_sock(sock), m_limits(limits) {}

    [[nodiscard]] bool hasBuffered() const { return m_begin < m_end; }

    /// From now until `endHead`, reads hand out at most HEAD_MAX_BYTES in all and end at
    /// the head deadline; past either, every read fails.
    void beginHead() {
        m_inHead = true;
        m_headLeft = HEAD_MAX_BYTES;
        m_headDeadline = std::chrono::steady_clock::now() + m_limits.head;
    }
    void endHead() { m_inHead = false; }

    bool is_readable() const override { return hasBuffered() || waitFor(m_sock, POLLIN, readWait()); }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_limits.write); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_inHead) {
            if (m_headLeft == 0 || std::chrono::steady_clock::now() >= m_headDeadline) {
                return -1;
            }
            size = std::min(size, m_headLeft);
        }
        const auto count = readSome(ptr, size);
        if (m_inHead && count > 0) {
            m_headLeft -= static_cast<std::size_t>(count);
        }
        return count;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        ssize_t sent = -1;
        do {
            sent = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            describe(address, ip, port);
        }
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            describe(address, ip, port);
        }
    }

    socket_t socket() const override { return m_sock; }

private:
    // How long a read may wait for a byte: the read timeout, and within a head no longer
    // than its deadline allows.
    [[nodiscard]] std::chrono::milliseconds readWait() const {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_limits.read);
        if (m_inHead) {
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      m_headDeadline - std::chrono::steady_clock::now()));
        }
        return std::max(wait, std::chrono::milliseconds(0));
    }

    ssize_t readSome(char* ptr, size_t size) {
        if (!hasBuffered()) {
            if (!waitFor(m_sock, POLLIN, readWait())) {
                return -1;
            }
            if (size >= m_buffer.size()) {
                return receive(ptr, size);
            }
            const auto count = receive(m_buffer.data(), m_buffer.size());
            if (count <= 0) {
                return count;
            }
            m_begin = 0;
            m_end = static_cast<std::size_t>(count);
        }
        const auto count = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_buffer.data() + m_begin, count);
        m_begin += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t receive(char* ptr, std::size_t size) {
        ssize_t count = -1;
        do {
            count = ::recv(m_sock, ptr, size, 0);
        } while (count < 0 && errno == EINTR);
        return count;
    }

    int m_sock;
    ShareServerLimits m_limits;
    std::array<char, 4096> m_buffer{};
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_inHead = false;
    std::size_t m_headLeft = 0;
    std::chrono::steady_clock::time_point m_headDeadline;
};

// Reads and drops what the client still sends, so that closing does not reset the
// connection before the client has read the answer.
void linger(int sock) {
    ::shutdown(sock, SHUT_WR);
    std::array<char, 16384> sink{};
    std::size_t dropped = 0;
    const auto deadline = std::chrono::steady_clock::now() + LINGER;
    while (dropped < LINGER_MAX_BYTES) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitFor(sock, POLLIN, left)) {
            return;
        }
        const auto count = ::recv(sock, sink.data(), sink.size(), 0);
        if (count <= 0) {
            return;
        }
        dropped += static_cast<std::size_t>(count);
    }
}

} // namespace

ShareHttpServer::ShareHttpServer(ShareServerLimits limits) : m_limits(limits) {
    new_task_queue = [connections = limits.connections] { return new ShareConnectionPool(connections); };
    // What the answers announce ("Keep-Alive: timeout=…, max=…"); the loop below keeps to it.
    set_keep_alive_timeout(limits.keepAlive.count());
    set_keep_alive_max_count(KEEP_ALIVE_MAX_REQUESTS);
    // cpp-httplib adds "Keep-Alive" unless it closes the connection itself; an answer that
    // a handler closes says "Connection: close" once, and nothing else.
    set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.get_header_value("Connection") == "close") {
            response.headers.erase("Keep-Alive");
            response.headers.erase("Connection");
            response.set_header("Connection", "close");
        }
    });
    // Only SO_REUSEADDR: the default also shares the port with other listeners, which
    // would let a second server (or another program) bind a port that is in use.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

void ShareHttpServer::stopServing() {
    m_stopping = true;
    stop();
    std::lock_guard lock(m_mutex);
    for (const auto& [sock, client] : m_connections) {
        // Shut down, not closed: the connection's own thread still owns the descriptor.
        ::shutdown(sock, SHUT_RDWR);
    }
}

void ShareHttpServer::closeConnectionAfterAnswer(httplib::Response& response) {
    response.set_header("Connection", "close");
    if (t_connection != nullptr) {
        t_connection->closeAfterAnswer = true;
    }
}

bool ShareHttpServer::track(socket_t sock) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    std::string client;
    int port = 0;
    if (::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    describe(address, client, port);
    std::lock_guard lock(m_mutex);
    const auto fromClient = std::count_if(m_connections.begin(), m_connections.end(),
                                          [&](const auto& connection) { return connection.second == client; });
    if (m_stopping.load() || static_cast<std::size_t>(fromClient) >= m_limits.connectionsPerAddress) {
        return false;
    }
    m_connections.emplace(sock, std::move(client));
    return true;
}

void ShareHttpServer::untrack(socket_t sock) {
    std::lock_guard lock(m_mutex);
    m_connections.erase(sock);
}

bool ShareHttpServer::process_and_close_socket(socket_t sock) {
    bool served = false;
    // Refused connections are closed before a byte is read: the client sees the
    // connection end and may try again later.
    if (!ShareConnectionPool::isRefusing() && track(sock)) {
        ConnectionState state;
        ConnectionStream stream(sock, m_limits);
        // Called once a request's head is read and parsed: the limits of a head end there.
        bool headRead = false;
        const std::function<void(httplib::Request&)> setup = [&](httplib::Request& request) {
            stream.endHead();
            headRead = true;
            // The handlers read the Range header themselves: cpp-httplib would slice the
            // answer by the range as sent, unchecked against the file's size.
            request.ranges.clear();
        };
        for (std::size_t left = KEEP_ALIVE_MAX_REQUESTS; left > 0 && !m_stopping.load(); --left) {
            const auto idle = left == KEEP_ALIVE_MAX_REQUESTS ? m_limits.firstByte : m_limits.keepAlive;
            if (!stream.hasBuffered() && !waitFor(sock, POLLIN, idle)) {
                break;
            }
            t_connection = &state;
            bool closed = false;
            headRead = false;
            stream.beginHead();
            served = process_request(stream, left == 1, closed, setup);
            t_connection = nullptr;
            // A head that was cut or could not be parsed leaves the connection at an
            // unknown point of the client's bytes: nothing after it is a request.
            if (!served || closed || state.closeAfterAnswer || !headRead) {
                break;
            }
        }
        if (state.closeAfterAnswer && !m_stopping.load()) {
            linger(sock);
        }
        untrack(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

} // namespace vorn
