#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

/// One answer as the curl command line received it.
struct CurlAnswer {
    /// curl's own exit code (0: the transfer worked, whatever the HTTP status).
    int exitCode = -1;
    int status = 0;
    std::string headers;
    std::string body;

    /// The value of the first header field `name` (any case); none when absent.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

/// Runs the curl command line against 127.0.0.1 only (no proxy, no configuration file),
/// keeping its files in a folder of its own. Lives on the test thread.
class Curl {
public:
    explicit Curl(std::filesystem::path workFolder);

    /// Runs `curl <arguments>` and waits for it; the body is kept unless the arguments
    /// send it to a file of their own ("--output").
    [[nodiscard]] CurlAnswer run(const std::vector<std::string>& arguments);
    /// Starts `curl <arguments>` without waiting; its answer is dropped.
    [[nodiscard]] pid_t start(const std::vector<std::string>& arguments);

private:
    std::filesystem::path m_folder;
    int m_runs = 0;
};

/// Starts `command` (searched on PATH) with its output to `output` (/dev/null when empty).
[[nodiscard]] pid_t spawn(const std::vector<std::string>& command, const std::filesystem::path& output = {});
/// Waits for `process` and returns its exit code (-1 when a signal ended it).
int waitForExit(pid_t process);
/// True when `process` ended within `timeout`; then `exitCode` holds its code.
bool waitForExit(pid_t process, std::chrono::milliseconds timeout, int& exitCode);

/// A bare TCP connection to 127.0.0.1, for clients that misbehave: half requests, bodies
/// cut short, answers not read. Lives on the test thread.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    /// Sends all of `bytes` (blocking); false when the connection failed first.
    bool send(std::string_view bytes);
    /// Waits until the server closes the connection or `timeout` passes; true when it closed.
    /// What the server sent meanwhile is kept in `received`.
    bool waitForClose(std::chrono::milliseconds timeout);
    /// Tells the server nothing more will be sent; the answer can still be read.
    void shutdownWriting();
    void close();
    [[nodiscard]] const std::string& received() const { return m_received; }

private:
    int m_fd = -1;
    std::string m_received;
};

/// A multipart/form-data body with the given boundary: each part is (field name, file
/// name or none, content), written as sent, without escaping.
struct FormPart {
    std::string field;
    std::optional<std::string> fileName;
    std::string content;
};
[[nodiscard]] std::string multipartBody(const std::vector<FormPart>& parts, std::string_view boundary);

/// The names in `folder`, hidden ones included, sorted by bytes.
[[nodiscard]] std::vector<std::string> namesIn(const std::filesystem::path& folder);

/// `text` written `times` times in a row.
[[nodiscard]] std::string repeated(std::string_view text, int times);

/// `text` percent-encoded for a query value (everything but unreserved characters).
[[nodiscard]] std::string percentEncoded(std::string_view text);

} // namespace vorn::test
