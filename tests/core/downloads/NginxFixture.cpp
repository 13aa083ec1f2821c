/*
 * Runs a real nginx as a child process: the constructor lays out the folders, writes a password
 * file and a configuration for a free port, then starts the server and waits until it accepts
 * connections. Configuration and port outlive a stop, so a test can cut all connections and bring
 * the same server back at the same address. The process id is the state that ties starting and
 * stopping together; -1 means that no child is running.
 */
#include "NginxFixture.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vorn::test {
namespace {

// Binds to port 0 so that the system picks a port, reads the number and gives the socket back,
// since nginx has to bind the port itself.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A completed TCP connect is the sign of readiness; the probe closes at once and sends no request.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

} // namespace

NginxFixture::NginxFixture(std::filesystem::path prefix, long rate) : m_prefix(std::move(prefix)) {
    m_root = m_prefix / "root";
    for (const char* folder : {"files", "fast", "norange", "limited", "auth"}) {
        std::filesystem::create_directories(m_root / folder);
    }
    std::filesystem::create_directories(m_prefix / "temp");
    m_port = freePort();
    const std::string p = m_prefix.string();
    // With a `rate` of 1000, /files/ sends 1000 bytes per second on a connection and the other
    // locations 10000.
    const std::string fast = std::to_string(rate * 10);
    writeFile(m_prefix / "htpasswd", "vorn:{PLAIN}secret\n");
    // `daemon off` and `master_process off` keep nginx in the one forked process, so `m_pid` is
    // the process that holds the connections and killing it cuts them. `max_ranges 0` turns range
    // support off while the added header still claims it. Log, pid and temporary paths lie under
    // the prefix, apart from any nginx installed on the machine.
    writeFile(m_prefix / "nginx.conf",
              "daemon off;\nmaster_process off;\nworker_processes 1;\nerror_log " + p + "/error.log warn;\npid " + p +
                  "/nginx.pid;\nevents { worker_connections 512; }\nhttp {\n" +
                  "  access_log off;\n  sendfile on;\n  client_body_temp_path " + p + "/temp/body;\n" +
                  "  proxy_temp_path " + p + "/temp/proxy;\n  fastcgi_temp_path " + p + "/temp/fastcgi;\n" +
                  "  uwsgi_temp_path " + p + "/temp/uwsgi;\n  scgi_temp_path " + p + "/temp/scgi;\n" +
                  "  server {\n    listen 127.0.0.1:" + std::to_string(m_port) + ";\n    root " + m_root.string() +
                  ";\n    location /files/ { limit_rate " + std::to_string(rate) + "; }\n" +
                  "    location /fast/ { limit_rate " + fast + "; }\n" + "    location /norange/ { limit_rate " + fast +
                  "; max_ranges 0; add_header Accept-Ranges bytes; }\n" + "    location /limited/ { limit_rate " +
                  fast + "; if ($http_range) { return 429; } }\n" + "    location /auth/ { limit_rate " + fast +
                  "; auth_basic \"vorn\"; auth_basic_user_file " + p + "/htpasswd; }\n  }\n}\n");
    start();
}

NginxFixture::~NginxFixture() {
    stop();
}

// Call this only while no child is running: a second start would overwrite `m_pid`, and `stop`
// could no longer reach the first process.
void NginxFixture::start() {
    // Both strings are built before the fork, so the child has nothing to allocate before
    // `execlp`. If that fails, `_exit` ends the child without running the exit handlers of the
    // test process.
    const std::string prefix = m_prefix.string() + "/";
    const std::string config = (m_prefix / "nginx.conf").string();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Up to 500 tries with 10 ms between them, about five seconds in all.
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (accepts(m_port)) {
            return;
        }
        int status = 0;
        // Notices a child that ended early, for example over a bad configuration, without waiting
        // out the tries. The call also reaps it, so the id is cleared and `stop` cannot signal a
        // process that got the same number later.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("nginx did not start: " + readFile(m_prefix / "error.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("nginx does not accept connections");
}

void NginxFixture::stop() {
    // Does nothing when no child is running, so a test may stop the server itself before the
    // destructor does. The blocking wait reaps the child, so it is gone before `start` can run
    // again.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

std::string NginxFixture::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

} // namespace vorn::test
