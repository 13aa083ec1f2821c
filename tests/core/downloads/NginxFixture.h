#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace vorn::test {

/// An nginx on 127.0.0.1 serving `root()`, started by the constructor and stopped by
/// the destructor (the test's own process, by its id). Locations:
///   /files/    every connection paced to `rate` bytes per second
///   /fast/     paced to ten times that
///   /norange/  fast, says "Accept-Ranges: bytes" but answers every request with 200
///   /limited/  fast, answers 429 to every request with "Range"
///   /auth/     fast, Basic authentication with user "vorn" and password "secret"
class NginxFixture {
public:
    NginxFixture(std::filesystem::path prefix, long rate);
    ~NginxFixture();
    NginxFixture(const NginxFixture&) = delete;
    NginxFixture& operator=(const NginxFixture&) = delete;

    /// Starts nginx again on the same port after `stop`.
    void start();
    /// Stops nginx; every open connection is cut.
    void stop();

    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }
    [[nodiscard]] std::string url(const std::string& path) const;

private:
    std::filesystem::path m_prefix;
    std::filesystem::path m_root;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace vorn::test
