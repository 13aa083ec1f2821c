#pragma once

#include "core/files/ShareHttpServer.h"
#include "core/files/SharePath.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// The requests of the file-sharing server: the sharing page and its API over one folder,
/// with the checks every request passes (the Host it names, the Origin of a change) and the
/// headers every answer carries.
///
/// Made and installed on the thread that starts the server; its handlers then run on the
/// server's connection threads at once, and it holds no state that changes.
class ShareRoutes {
public:
    /// `canonicalRoot`: the shared folder in canonical form; the server answers requests
    /// for `address`:`port` only; uploads leave the room `limits` say on the disk.
    ShareRoutes(std::filesystem::path canonicalRoot, const std::string& address, std::uint16_t port,
                ShareServerLimits limits = {});

    /// "address", or "address:port" unless the port is 80.
    [[nodiscard]] const std::string& servedHost() const { return m_servedHost; }
    /// Registers the handlers on `server`; the routes must outlive its serving.
    void install(ShareHttpServer& server) const;

private:
    struct Refusal {
        int status;
        std::string message;
    };

    /// Refuses the methods no route serves and bodies whose length is not given.
    [[nodiscard]] static std::optional<Refusal> checkFraming(const httplib::Request& request);
    [[nodiscard]] std::optional<Refusal> checkOrigin(const httplib::Request& request) const;
    /// The folder an upload goes to, once it is known to be a multipart form whose length
    /// fits the room on the disk.
    [[nodiscard]] tl::expected<SharePath, Refusal> uploadTarget(const httplib::Request& request) const;
    /// The bytes that may still be written on the disk that holds `folder`, the reserve
    /// kept; none when the disk cannot be asked.
    [[nodiscard]] std::optional<std::uint64_t> roomIn(const std::filesystem::path& folder) const;

    void page(const httplib::Request& request, httplib::Response& response) const;
    void pageAsset(const httplib::Request& request, httplib::Response& response) const;
    void list(const httplib::Request& request, httplib::Response& response) const;
    void download(const httplib::Request& request, httplib::Response& response) const;
    void upload(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader,
                const std::atomic<bool>& stopping) const;
    void createFolder(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& reader) const;

    std::filesystem::path m_root;
    ShareServerLimits m_limits;
    std::string m_servedHost;
    /// The Host values that name this server.
    std::vector<std::string> m_hosts;
};

} // namespace vorn
