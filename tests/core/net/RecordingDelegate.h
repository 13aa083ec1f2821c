#pragma once

#include "core/net/URLSession.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::net::test {

/// One delegate callback as a test sees it.
struct SessionEvent {
    enum class Kind { response, data, downloadResponse, write, finish, complete };
    Kind kind = Kind::complete;
    TaskIdentifier task = 0;
    std::optional<HTTPURLResponse> response;
    std::string bytes;                    // data: the block; finish: the file's contents
    std::int64_t total = 0;               // write: totalBytesWritten
    std::optional<std::int64_t> expected; // write
    std::optional<URLError> error;        // complete
    bool onDelegateQueue = false;
};

/// Records every callback of a session, on the main queue (the test thread runs it).
class RecordingDelegate : public URLSessionDelegate {
public:
    ResponseDisposition disposition = ResponseDisposition::cancel;
    /// Runs in didFinishDownloadingTo before the file is read (e.g. to move it away).
    std::function<void(URLSessionDownloadTask&, const std::filesystem::path&)> onFinish;
    /// The file given to didFinishDownloadingTo, and whether it was still there afterwards.
    std::filesystem::path lastLocation;

    void didReceiveResponse(URLSession&, URLSessionDataTask& task, const HTTPURLResponse& response,
                            std::function<void(ResponseDisposition)> completion) override {
        auto event = make(SessionEvent::Kind::response, task);
        event.response = response;
        record(std::move(event));
        completion(disposition);
    }
    void didReceiveData(URLSession&, URLSessionDataTask& task, std::string_view data) override {
        auto event = make(SessionEvent::Kind::data, task);
        event.bytes = std::string(data);
        record(std::move(event));
    }
    void didReceiveDownloadResponse(URLSession&, URLSessionDownloadTask& task,
                                    const HTTPURLResponse& response) override {
        auto event = make(SessionEvent::Kind::downloadResponse, task);
        event.response = response;
        record(std::move(event));
    }
    void didWriteData(URLSession&, URLSessionDownloadTask& task, std::int64_t, std::int64_t total,
                      std::optional<std::int64_t> expected) override {
        auto event = make(SessionEvent::Kind::write, task);
        event.total = total;
        event.expected = expected;
        record(std::move(event));
    }
    void didFinishDownloadingTo(URLSession&, URLSessionDownloadTask& task,
                                const std::filesystem::path& location) override {
        lastLocation = location;
        auto event = make(SessionEvent::Kind::finish, task);
        event.response = task.response();
        event.bytes = vorn::test::readFile(location);
        if (onFinish) {
            onFinish(task, location);
        }
        record(std::move(event));
    }
    void didComplete(URLSession&, URLSessionTask& task, const std::optional<URLError>& error) override {
        auto event = make(SessionEvent::Kind::complete, task);
        event.error = error;
        record(std::move(event));
    }

    [[nodiscard]] std::vector<SessionEvent> of(TaskIdentifier task) const {
        std::vector<SessionEvent> found;
        for (const auto& event : events) {
            if (event.task == task) {
                found.push_back(event);
            }
        }
        return found;
    }
    [[nodiscard]] std::vector<SessionEvent> of(TaskIdentifier task, SessionEvent::Kind kind) const {
        std::vector<SessionEvent> found;
        for (const auto& event : of(task)) {
            if (event.kind == kind) {
                found.push_back(event);
            }
        }
        return found;
    }
    [[nodiscard]] bool completed(TaskIdentifier task) const { return !of(task, SessionEvent::Kind::complete).empty(); }
    /// Runs the main queue until the task completed.
    bool waitForCompletion(const URLSessionTask& task, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto id = task.taskIdentifier();
        return vorn::test::runUntil([&] { return completed(id); }, timeout);
    }
    [[nodiscard]] std::optional<URLError> completionError(TaskIdentifier task) const {
        const auto done = of(task, SessionEvent::Kind::complete);
        return done.empty() ? std::nullopt : done.back().error;
    }

    std::vector<SessionEvent> events;

private:
    static SessionEvent make(SessionEvent::Kind kind, const URLSessionTask& task) {
        SessionEvent event;
        event.kind = kind;
        event.task = task.taskIdentifier();
        return event;
    }
    void record(SessionEvent event) {
        event.onDelegateQueue = Queue::main()->isCurrent();
        events.push_back(std::move(event));
    }
};

/// Loopback never goes through a proxy that the environment may name.
inline void bypassProxiesForLoopback() {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

/// A GET request for `url` with these header fields.
inline URLRequest makeRequest(std::string url, std::vector<std::pair<std::string, std::string>> headers = {}) {
    URLRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    return request;
}

/// A configuration for tests: body files and the counter inside the test's HOME, quick back-off.
inline URLSessionConfiguration testConfiguration(bool waitsForConnectivity = false) {
    URLSessionConfiguration configuration;
    configuration.httpMaximumConnectionsPerHost = 999;
    configuration.waitsForConnectivity = waitsForConnectivity;
    configuration.connectivityRetryMin = std::chrono::milliseconds(100);
    configuration.connectivityRetryMax = std::chrono::milliseconds(400);
    return configuration;
}

/// A body whose bytes differ from position to position, so a shifted range shows.
inline std::string patternBody(std::size_t size) {
    std::string body(size, '\0');
    std::uint32_t state = 2463534242u;
    for (auto& byte : body) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xff);
    }
    return body;
}

} // namespace vorn::net::test
