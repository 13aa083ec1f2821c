#pragma once

#include "core/files/FileServer.h"
#include "core/files/ShareServerLimits.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// The file-sharing web server: serves one folder, its sharing page and the page's API
/// (list, download, upload, new folder) over plain HTTP on one IPv4 address. Every path a
/// request names is resolved inside the folder; uploads stream to hidden temporary files
/// and get free names once complete; requests must name the served host, and changes must
/// come from the page's own origin.
///
/// Lives on the main queue (as FileServer says); requests are served on a pool of its own.
class FileShareServer final : public FileServer {
public:
    /// The ports `start` tries, in order: 80, then 8080 to 8099.
    [[nodiscard]] static std::vector<std::uint16_t> defaultPorts();

    explicit FileShareServer(std::filesystem::path root);
    /// Stops the server.
    ~FileShareServer() override;
    FileShareServer(const FileShareServer&) = delete;
    FileShareServer& operator=(const FileShareServer&) = delete;

    /// The ports the next `start` tries, in order; the first that binds wins. 0 lets the
    /// system choose a free one.
    void setPorts(std::vector<std::uint16_t> ports);
    /// The waits and caps the next `start` serves with.
    void setLimits(ShareServerLimits limits);

    [[nodiscard]] bool isRunning() const override;
    /// Binds `address` (numeric IPv4, nothing else) on the first port that can be bound,
    /// then serves on a thread of its own. False when the folder is missing or no port binds.
    [[nodiscard]] bool start(const std::string& address) override;
    /// Ends every request in progress (an upload's temporary file is removed) and returns
    /// once no request is served any more.
    void stop() override;
    [[nodiscard]] std::string servedHost() const override;
    /// The port it serves on; none while it does not run.
    [[nodiscard]] std::optional<std::uint16_t> port() const;

private:
    struct Running;

    std::filesystem::path m_root;
    std::vector<std::uint16_t> m_ports;
    ShareServerLimits m_limits;
    std::unique_ptr<Running> m_running;
    bool m_sweptAbandonedUploads = false;
};

} // namespace vorn
