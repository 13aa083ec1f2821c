/*
 * Runs an HTTP server over one folder, with its listener on a separate thread. start resolves the
 * folder, binds the first port it can, installs the routes and returns only after the listener is
 * up or has ended; stop undoes this in the reverse direction. Everything that belongs to one run
 * sits in a Running object, and a non-null m_running is what counts as running. Ports and limits
 * are kept outside it, so they carry over from one run to the next.
 */
#include "core/files/FileShareServer.h"

#include "core/files/AbandonedWorkFiles.h"
#include "core/files/ShareHttpServer.h"
#include "core/files/ShareRoutes.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Queue.h"

#include <atomic>
#include <thread>

namespace vorn {

// The state of one run. The listener thread holds a raw pointer to it, so it must stay at one
// address and outlive that thread. Members are destroyed in reverse order: the server goes before
// the routes that were installed on it.
struct FileShareServer::Running {
    Running(std::filesystem::path canonicalRoot, const std::string& address, std::uint16_t boundPort,
            const ShareServerLimits& limits, std::unique_ptr<ShareHttpServer> boundServer)
        : routes(std::move(canonicalRoot), address, boundPort, limits), port(boundPort),
          server(std::move(boundServer)) {}

    ShareRoutes routes;
    std::uint16_t port;
    std::unique_ptr<ShareHttpServer> server;
    std::thread thread;
    // Set by the listener thread once listening has ended, so that the wait in start also finishes
    // when the listener returns before it is seen running.
    std::atomic<bool> finished{false};
};

std::vector<std::uint16_t> FileShareServer::defaultPorts() {
    std::vector<std::uint16_t> ports{80};
    for (std::uint16_t port = 8080; port <= 8099; ++port) {
        ports.push_back(port);
    }
    return ports;
}

FileShareServer::FileShareServer(std::filesystem::path root) : m_root(std::move(root)), m_ports(defaultPorts()) {}

FileShareServer::~FileShareServer() {
    stop();
}

void FileShareServer::setPorts(std::vector<std::uint16_t> ports) {
    m_ports = std::move(ports);
}

void FileShareServer::setLimits(ShareServerLimits limits) {
    m_limits = limits;
}

bool FileShareServer::isRunning() const {
    return m_running != nullptr;
}

bool FileShareServer::start(const std::string& address) {
    if (m_running) {
        return true;
    }
    std::error_code error;
    // canonical reports an error for a path that does not exist, so the check below covers a
    // missing folder as well as one that is a plain file. The routes receive this resolved path,
    // while m_root stays as given.
    auto root = std::filesystem::canonical(m_root, error);
    if (error || !std::filesystem::is_directory(root, error)) {
        Debug::log("File sharing server cannot serve " + m_root.string() + ": the folder is missing");
        return false;
    }
    auto server = std::make_unique<ShareHttpServer>(m_limits);
    std::optional<std::uint16_t> bound;
    for (const auto port : m_ports) {
        if (port == 0) {
            if (const int chosen = server->bind_to_any_port(address); chosen > 0) {
                bound = static_cast<std::uint16_t>(chosen);
            }
        } else if (server->bind_to_port(address, port)) {
            bound = port;
        }
        if (bound) {
            break;
        }
    }
    if (!bound) {
        Debug::log("File sharing server cannot listen on " + address);
        return false;
    }
    auto running = std::make_unique<Running>(std::move(root), address, *bound, m_limits, std::move(server));
    running->routes.install(*running->server);
    // The raw pointer stays valid when running is moved into m_running below: the move hands over
    // ownership and leaves the object where it is.
    running->thread = std::thread([state = running.get()] {
        state->server->listen_after_bind();
        state->finished = true;
    });
    // Stopping before the listener runs would not reach it; wait the moment it takes.
    while (!running->server->is_running() && !running->finished.load()) {
        std::this_thread::yield();
    }
    m_running = std::move(running);
    Debug::log("File sharing server started on http://" + m_running->routes.servedHost());
    // Uploads a crash or a kill cut short left hidden files behind; an hour untouched is
    // long past any upload's read time-out. Once per server: restarts (a new address)
    // cannot have left any since.
    if (m_sweptAbandonedUploads) {
        return true;
    }
    m_sweptAbandonedUploads = true;
    // The task captures a copy of the path and not this object, so it may still run after the
    // server object is gone.
    Queue::global()->async([folder = m_root] {
        if (const auto removed = removeAbandonedWorkFiles(folder, std::chrono::hours(1)); removed > 0) {
            Debug::log("File sharing removed " + std::to_string(removed) + " abandoned work files");
        }
    });
    return true;
}

void FileShareServer::stop() {
    if (!m_running) {
        return;
    }
    // The order matters: listen_after_bind has to return before join can, and the thread has to be
    // joined before reset, because destroying a joinable std::thread ends the process.
    m_running->server->stopServing();
    m_running->thread.join();
    m_running.reset();
    Debug::log("File sharing server stopped");
}

std::string FileShareServer::servedHost() const {
    return m_running ? m_running->routes.servedHost() : std::string();
}

std::optional<std::uint16_t> FileShareServer::port() const {
    return m_running ? std::optional(m_running->port) : std::nullopt;
}

} // namespace vorn
