#pragma once

#include "core/files/FileServer.h"
#include "core/files/PathMonitor.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

/// Where Wi-Fi file sharing stands.
enum class ServerState {
    /// Sharing is off; the server is not running.
    disabled,
    /// Sharing is on but there is no Wi-Fi address; the server is not running.
    enabledNotConnected,
    /// Sharing is on and there is an address, but the server failed to start.
    enabledNotConnectedError,
    /// Sharing is on and the server is running at the Wi-Fi address.
    enabledConnected,
};

/// Told after every evaluation of the sharing state (the settings screen). Main queue.
class NetworkHelperDelegate {
public:
    virtual ~NetworkHelperDelegate() = default;
    virtual void serverStateDidChange() = 0;
};

/// The one file-sharing service: watches the network path, knows the Wi-Fi address,
/// starts and stops the embedded web server over the Documents folder, and keeps the
/// sharing state.
///
/// Lives on the main queue: every call and every read comes from there; the monitor's
/// updates hop there.
class NetworkHelper : public std::enable_shared_from_this<NetworkHelper> {
public:
    /// What the service is built from; the defaults are the machine's.
    struct Dependencies {
        std::function<std::unique_ptr<FileServer>(const std::filesystem::path& folder)> makeServer;
        std::function<std::unique_ptr<PathMonitor>()> makeMonitor;
        std::function<std::optional<std::string>()> getWifiAddress;
        std::function<std::filesystem::path()> documentsFolder;

        [[nodiscard]] static Dependencies system();
    };

    /// The installed instance (the engine's), or one made on first use over the machine.
    [[nodiscard]] static NetworkHelper& shared();
    /// Replaces the instance `shared` answers with; none lets the next call make one.
    static void installShared(std::shared_ptr<NetworkHelper> helper);
    [[nodiscard]] static std::shared_ptr<NetworkHelper> make(Dependencies dependencies);

    [[nodiscard]] const std::shared_ptr<NetworkHelperDelegate>& delegate() const { return m_delegate; }
    /// Held strongly, as the settings screen lives for the whole run anyway.
    void setDelegate(std::shared_ptr<NetworkHelperDelegate> delegate) { m_delegate = std::move(delegate); }

    [[nodiscard]] ServerState serverState() const { return m_serverState; }
    /// The numeric IPv4 address sharing uses; none when not connected. Refreshed only by
    /// path updates.
    [[nodiscard]] const std::optional<std::string>& wifiAddress() const { return m_wifiAddress; }
    /// What the user types to reach the shared folder, without "http://": the address,
    /// with ":port" when the server could not have port 80. Empty unless connected.
    [[nodiscard]] std::string sharedAddress() const;
    /// None before `start`.
    [[nodiscard]] FileServer* server() const { return m_server.get(); }

    /// Makes the server, starts watching the network path and updates the state. Once.
    void start();
    /// Applies the setting "enableFileServer" and the last address seen to the state,
    /// starting or stopping the server, then tells the delegate (also when nothing
    /// changed).
    void updateServerState();
    /// True when the server runs afterwards.
    [[nodiscard]] bool startServer();
    /// Refreshes the address from a path update, then updates the state.
    void onPathUpdate(NetworkPathStatus path);
    /// At the end of the run: stops the server and cancels the monitor. From then on the
    /// state is `disabled` and no update starts the server again (path updates already
    /// queued, the settings switch).
    void terminate();

private:
    explicit NetworkHelper(Dependencies dependencies);

    void stopServer();

    Dependencies m_dependencies;
    std::shared_ptr<NetworkHelperDelegate> m_delegate;
    ServerState m_serverState = ServerState::disabled;
    std::optional<std::string> m_wifiAddress;
    std::unique_ptr<FileServer> m_server;
    std::unique_ptr<PathMonitor> m_monitor;
    /// The address the running server was started on.
    std::optional<std::string> m_servedAddress;
    bool m_terminated = false;
};

} // namespace vorn
