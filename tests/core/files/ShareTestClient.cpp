/*
 * Runs curl as a child process and speaks raw TCP to loopback, so that tests can act as ordinary
 * and as misbehaving clients. Curl builds a command line, spawn() starts it with its standard
 * output sent to a file, waitForExit() reaps it, and run() then reads the files curl left behind
 * into a CurlAnswer. RawConnection owns one socket from construction until close(). The remaining
 * functions build request bodies and query values or list a folder for comparison.
 */
#include "tests/core/files/ShareTestClient.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vorn::test {
namespace {

std::vector<std::string> curlCommand(const std::vector<std::string>& arguments) {
    // curl honours -q only as its first argument, so the caller's arguments have to come after
    // these. The time limit keeps a hung transfer from blocking the test for good.
    std::vector<std::string> command{"curl", "-q", "--silent", "--noproxy", "*", "--max-time", "120"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

} // namespace

std::optional<std::string> CurlAnswer::header(std::string_view name) const {
    std::size_t start = 0;
    while (start < headers.size()) {
        // A last line without a newline ends at the end of the text, since npos is larger than the
        // size.
        const auto end = std::min(headers.find('\n', start), headers.size());
        const std::string_view line(headers.data() + start, end - start);
        const auto colon = line.find(':');
        // The length is compared first, which keeps std::equal from reading past the line. A
        // status line such as "HTTP/1.1 200 OK" has no colon and cannot match.
        if (colon == name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            auto value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ')) {
                value.remove_prefix(1);
            }
            // Lines were split at the newline, so the carriage return of each CRLF is still there.
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) {
                value.remove_suffix(1);
            }
            return std::string(value);
        }
        start = end + 1;
    }
    return std::nullopt;
}

Curl::Curl(std::filesystem::path workFolder) : m_folder(std::move(workFolder)) {
    std::filesystem::create_directories(m_folder);
}

CurlAnswer Curl::run(const std::vector<std::string>& arguments) {
    // The counter gives each run its own files: run1.headers, run1.body, run1.status, then run2
    // and so on.
    const auto stem = m_folder / ("run" + std::to_string(++m_runs));
    auto full = arguments;
    full.insert(full.begin(), {"--dump-header", stem.string() + ".headers", "--write-out", "%{http_code}"});
    if (std::find(arguments.begin(), arguments.end(), "--output") == arguments.end()) {
        full.insert(full.begin(), {"--output", stem.string() + ".body"});
    }
    CurlAnswer answer;
    // The body goes to a file, so standard output holds just the code from --write-out. Without an
    // HTTP answer curl prints 000, which becomes status 0.
    answer.exitCode = waitForExit(spawn(curlCommand(full), stem.string() + ".status"));
    answer.status = std::atoi(readFile(stem.string() + ".status").c_str());
    answer.headers = readFile(stem.string() + ".headers");
    answer.body = readFile(stem.string() + ".body");
    return answer;
}

// The caller gets the process id and has to reap it with waitForExit().
pid_t Curl::start(const std::vector<std::string>& arguments) {
    auto full = arguments;
    full.insert(full.begin(), {"--output", "/dev/null"});
    return spawn(curlCommand(full));
}

pid_t spawn(const std::vector<std::string>& command, const std::filesystem::path& output) {
    std::vector<char*> argv;
    for (const auto& argument : command) {
        // The pointers borrow the strings of `command`, which must stay unchanged until the
        // process is started; posix_spawnp does not write to them.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto target = output.empty() ? std::string("/dev/null") : output.string();
    // Carried out in the child, so the test's own output is untouched. Error output is not
    // redirected.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t process = -1;
    const int error = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (error != 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    return process;
}

int waitForExit(pid_t process) {
    int status = 0;
    while (::waitpid(process, &status, 0) < 0) {
        // A signal to the test merely interrupts the wait; another error, such as a process
        // already reaped, ends it with -1.
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls every 5 ms without blocking. On false, `exitCode` is left as it was and the process has
// not been reaped, so the caller can still wait for it or end it.
bool waitForExit(pid_t process, std::chrono::milliseconds timeout, int& exitCode) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto done = ::waitpid(process, &status, WNOHANG);
        if (done == process) {
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

RawConnection::RawConnection(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to 127.0.0.1");
    }
}

RawConnection::~RawConnection() {
    close();
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error result; otherwise SIGPIPE would end the test program.
        const auto sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool RawConnection::waitForClose(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Looks at least once, however short the wait.
        pollfd watched{m_fd, POLLIN, 0};
        // Clamped to 0 because a negative timeout makes poll wait without limit. An interrupted or
        // expired poll goes round again while time was left, so the last look happens at or after
        // the deadline.
        if (::poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) {
            if (left.count() <= 0) {
                return false;
            }
            continue;
        }
        const auto count = ::recv(m_fd, buffer, sizeof buffer, 0);
        // 0 is an orderly close and a negative count an error such as a reset; both count as
        // closed.
        if (count <= 0) {
            return true;
        }
        m_received.append(buffer, static_cast<std::size_t>(count));
    }
}

void RawConnection::shutdownWriting() {
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_WR);
    }
}

void RawConnection::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second close(), or the destructor after it, do nothing; the old number may by
        // then belong to another file.
        m_fd = -1;
    }
}

// With boundary X each part starts with "--X" and the body ends with "--X--". The line break after
// the content belongs to the next boundary line, not to the content. Without parts just the
// closing line remains.
std::string multipartBody(const std::vector<FormPart>& parts, std::string_view boundary) {
    std::string body;
    for (const auto& part : parts) {
        body.append("--").append(boundary).append("\r\n");
        body.append("Content-Disposition: form-data; name=\"").append(part.field).append("\"");
        if (part.fileName) {
            body.append("; filename=\"").append(*part.fileName).append("\"");
        }
        body.append("\r\nContent-Type: application/octet-stream\r\n\r\n");
        body.append(part.content).append("\r\n");
    }
    body.append("--").append(boundary).append("--\r\n");
    return body;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // Uses the error_code forms, so a folder that is missing gives an empty list instead of an
    // exception.
    for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
        names.push_back(item->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string repeated(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result.append(text);
    }
    return result;
}

std::string percentEncoded(std::string_view text) {
    std::string encoded;
    for (const char character : text) {
        // Unsigned, because isalnum is undefined for negative values and the shift below needs 0
        // to 255. A space becomes %20, and the two bytes c3 a9 become %C3%A9.
        const auto byte = static_cast<unsigned char>(character);
        if (std::isalnum(byte) || character == '-' || character == '.' || character == '_' || character == '~') {
            encoded.push_back(character);
        } else {
            constexpr std::string_view HEX = "0123456789ABCDEF";
            encoded.append({'%', HEX[byte >> 4], HEX[byte & 0x0f]});
        }
    }
    return encoded;
}

} // namespace vorn::test
