/*
 * Keeps the file server in step with three inputs: the user's setting, the current address and
 * whether the run is ending. Path updates come in on the monitor's thread, hop to the main queue
 * and refresh the address; they and other callers then go through `updateServerState`, which
 * starts, stops or moves the server and tells the delegate. `start` must come first, because
 * without a server object `startServer` returns false.
 */
#include "core/files/NetworkHelper.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Settings.h"

namespace vorn {

std::shared_ptr<NetworkHelper> NetworkHelper::make(Dependencies dependencies) {
    // The constructor is private, out of reach of `make_shared`. Shared ownership is required, as
    // `start` uses `weak_from_this`.
    return std::shared_ptr<NetworkHelper>(new NetworkHelper(std::move(dependencies)));
}

NetworkHelper::NetworkHelper(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)), m_monitor(m_dependencies.makeMonitor()) {}

std::string NetworkHelper::sharedAddress() const {
    if (m_serverState != ServerState::enabledConnected || !m_server) {
        return {};
    }
    return m_server->servedHost();
}

void NetworkHelper::start() {
    if (m_server) {
        return;
    }
    m_server = m_dependencies.makeServer(m_dependencies.documentsFolder());
    if (m_monitor) {
        // A weak reference, so an update still queued when the helper is gone does nothing, and
        // the monitor doesn't keep its own owner alive.
        std::weak_ptr<NetworkHelper> weakSelf = weak_from_this();
        m_monitor->start([weakSelf](NetworkPathStatus path) {
            Queue::main()->async([weakSelf, path] {
                if (auto self = weakSelf.lock()) {
                    self->onPathUpdate(path);
                }
            });
        });
    }
    updateServerState();
}

void NetworkHelper::onPathUpdate(NetworkPathStatus path) {
    m_wifiAddress = path.satisfied ? m_dependencies.getWifiAddress() : std::nullopt;
    updateServerState();
}

void NetworkHelper::updateServerState() {
    // Once the program is leaving, sharing counts as switched off.
    const bool enabled = !m_terminated && Settings::shared().boolean(SettingsKey::enableFileServer);
    const bool address = m_wifiAddress.has_value();
    const auto started = [this] {
        return startServer() ? ServerState::enabledConnected : ServerState::enabledNotConnectedError;
    };
    switch (m_serverState) {
    case ServerState::disabled:
    case ServerState::enabledNotConnected:
    case ServerState::enabledNotConnectedError:
        if (!enabled) {
            m_serverState = ServerState::disabled;
        } else if (!address) {
            if (m_serverState == ServerState::disabled) {
                m_serverState = ServerState::enabledNotConnected;
            }
        } else {
            // Also reached from the error state, so each later update with an address tries the
            // start again.
            m_serverState = started();
        }
        break;
    case ServerState::enabledConnected:
        if (!enabled || !address) {
            stopServer();
            m_serverState = enabled ? ServerState::enabledNotConnected : ServerState::disabled;
        } else if (m_servedAddress != m_wifiAddress) {
            // The machine moved to another address: a server bound to the old one is
            // unreachable, so it moves along.
            stopServer();
            m_serverState = started();
        }
        break;
    }
    if (m_delegate) {
        m_delegate->serverStateDidChange();
    }
}

bool NetworkHelper::startServer() {
    if (!m_server || !m_wifiAddress) {
        return false;
    }
    // A running server is left on the address it has, which is why a change of address must stop
    // it first.
    if (m_server->isRunning()) {
        return true;
    }
    const bool running = m_server->start(*m_wifiAddress);
    m_servedAddress = running ? m_wifiAddress : std::nullopt;
    if (!running) {
        Debug::log("File sharing server could not start");
    }
    return running;
}

// Forgets the served address even when the server had already stopped by itself.
void NetworkHelper::stopServer() {
    if (m_server && m_server->isRunning()) {
        m_server->stop();
    }
    m_servedAddress.reset();
}

void NetworkHelper::terminate() {
    // The flag outlasts this call: an update arriving later reads sharing as off and can't leave
    // `disabled`.
    m_terminated = true;
    if (m_server) {
        m_server->stop();
    }
    m_servedAddress.reset();
    m_serverState = ServerState::disabled;
    if (m_monitor) {
        m_monitor->cancel();
    }
}

} // namespace vorn
