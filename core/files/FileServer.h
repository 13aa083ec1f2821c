#pragma once

#include <string>

namespace vorn {

/// The embedded web server of Wi-Fi file sharing, as NetworkHelper drives it: made over a
/// folder, asked whether it runs, started on an address, stopped. `FileShareServer` is the
/// real one; tests put their own in its place.
///
/// Lives on the main queue: every call comes from there. Requests are served on the
/// server's own threads.
class FileServer {
public:
    virtual ~FileServer() = default;

    [[nodiscard]] virtual bool isRunning() const = 0;
    /// Serves the folder on `address` (numeric IPv4) and returns whether the server runs
    /// afterwards. True at once when it already runs.
    [[nodiscard]] virtual bool start(const std::string& address) = 0;
    /// Stops serving; does nothing when the server is not running. Returns once no request
    /// is being served any more.
    virtual void stop() = 0;
    /// What a browser puts in the address bar to reach the server: the address, followed by
    /// ":port" unless the port is 80. Empty while the server is not running.
    [[nodiscard]] virtual std::string servedHost() const = 0;
};

} // namespace vorn
