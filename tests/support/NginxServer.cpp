/*
 * Writes an nginx config into a temporary folder, forks nginx in the foreground on a probed port
 * and waits until that port accepts a connection. The constructor repeats this with a new port and
 * config when a start fails. `m_pid` carries the state: positive while a child is held, -1 once it
 * has been reaped.
 */
#include "tests/support/NginxServer.h"

#include "tests/support/ScriptedServer.h"

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::test {
namespace {

constexpr const char* NGINX = "/usr/sbin/nginx";

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

} // namespace

NginxServer::NginxServer() : NginxServer(Options{}) {}

NginxServer::NginxServer(Options options) : m_options(std::move(options)) {
    // An empty `root` option becomes "www" inside the temporary folder, next to the config and
    // logs rather than among them, so those are not served.
    m_root = m_options.root.empty() ? m_folder.path() / "www" : m_options.root;
    std::filesystem::create_directories(m_root);
    // The free port may be taken between the probe and nginx's bind: try a few.
    for (int attempt = 0; attempt < 5 && !isRunning(); ++attempt) {
        // A start that timed out leaves its child running with `m_pid` set, which would count as
        // running here; `stop()` ends it so that the next attempt begins clean.
        if (!start()) {
            stop();
        }
    }
    if (!isRunning()) {
        throw std::runtime_error("NginxServer: nginx did not start; see " + (m_folder.path() / "error.log").string());
    }
}

NginxServer::~NginxServer() {
    stop();
}

bool NginxServer::isAvailable() {
    return ::access(NGINX, X_OK) == 0;
}

std::string NginxServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::string NginxServer::accessLog() const {
    return readFile(m_folder.path() / "access.log");
}

bool NginxServer::start() {
    const auto& dir = m_folder.path();
    m_port = ScriptedServer::freePort();
    std::string config;
    if (::geteuid() == 0) {
        config += "user root;\n"; // workers read the test's files, wherever they are
    }
    config += "daemon off;\nmaster_process on;\nworker_processes " + std::to_string(m_options.workers) + ";\n";
    config += "pid " + (dir / "nginx.pid").string() + ";\n";
    config += "error_log " + (dir / "error.log").string() + " warn;\n";
    config += "events { worker_connections 1024; }\n";
    config += "http {\n";
    config += "  default_type application/octet-stream;\n";
    config += "  log_format transfers '$request_method $uri $status \"$http_range\" $body_bytes_sent';\n";
    config += "  access_log " + (dir / "access.log").string() + " transfers;\n";
    // nginx's built-in temporary paths may not be writable for the test's user, and would be
    // shared between servers.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        config += "  " + std::string(kind) + "_temp_path " + (dir / kind).string() + ";\n";
    }
    config += "  sendfile on;\n  tcp_nopush on;\n  keepalive_requests 100000;\n";
    config += "  server {\n    listen 127.0.0.1:" + std::to_string(m_port) + ";\n";
    config += "    root " + m_root.string() + ";\n";
    config += "    " + m_options.serverConfig + "\n  }\n}\n";
    writeFile(dir / "nginx.conf", config);

    // These strings are built before the fork, so the child has nothing to allocate between fork
    // and exec.
    const auto errorLog = (dir / "error.log").string();
    const auto prefix = dir.string() + "/";
    const auto configPath = (dir / "nginx.conf").string();
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // nginx goes when the test process goes, even if it dies.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execl(NGINX, NGINX, "-p", prefix.c_str(), "-c", configPath.c_str(), "-e", errorLog.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    m_pid = child;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // The exit check comes before the connect: a child that has already died counts as failed
        // even if another process answers on that port. Reaping it here also means `stop()` has
        // nothing left to wait for.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1; // exited: the port was taken, or the config is wrong
            return false;
        }
        if (accepts(m_port)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void NginxServer::stop() {
    // Makes a second call, or one after a failed start, do nothing; a pid of -1 given to `kill`
    // would signal every process it may reach.
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    // Blocks until nginx has gone, so its port and files are no longer in use on return.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

} // namespace vorn::test
