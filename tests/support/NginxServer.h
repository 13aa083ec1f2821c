#pragma once

#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vorn::test {

/// nginx from Debian, started for a test on a free port of 127.0.0.1 with a config of its
/// own in a temporary folder (pid, logs and temporary paths inside it), serving the files
/// under `root()` with ranges, "ETag" and "Last-Modified". Stopped by the destructor; dies
/// with the test process. Lives on the thread that made it.
class NginxServer {
public:
    struct Options {
        /// Folder to serve; a fresh folder inside the server's own when empty.
        std::filesystem::path root;
        /// Extra directives inside the `server` block (for example `limit_rate 1m;`).
        std::string serverConfig;
        int workers = 1;
    };

    NginxServer();
    explicit NginxServer(Options options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    /// True when the nginx binary is installed (tests skip otherwise).
    [[nodiscard]] static bool isAvailable();

    [[nodiscard]] bool isRunning() const { return m_pid > 0; }
    [[nodiscard]] int port() const { return m_port; }
    /// "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string url(std::string_view path) const;
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }
    /// One line per request: method, path, status, the "Range" asked for, body bytes sent.
    [[nodiscard]] std::string accessLog() const;

    void stop();

private:
    bool start();

    TemporaryDirectory m_folder;
    Options m_options;
    std::filesystem::path m_root;
    int m_port = 0;
    int m_pid = -1;
};

} // namespace vorn::test
