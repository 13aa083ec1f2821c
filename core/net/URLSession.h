#pragma once

#include "core/foundation/Queue.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::net {

/// An HTTP request as the sessions take it. Only http and https URLs are fetched.
struct URLRequest {
    std::string url;
    /// Header fields in the order they are sent. A value holding CR or LF is refused
    /// (the transfer completes with `URLError::Code::badRequest`, nothing is sent).
    std::vector<std::pair<std::string, std::string>> headers;
    /// Idle timeout: the transfer fails when connecting takes longer, or when no byte
    /// arrives for this long. Never a limit on a long transfer that keeps moving.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    /// False: the transfer waits while no unmetered (non-cellular) network is up.
    bool allowsCellularAccess = true;
    /// Download transfers: once an answer whose bytes are the asked ones arrives, this
    /// text is written beside the body file (see TransferFiles.h) and stays there while the
    /// file does, so that a process started after a crash can tell whose bytes it holds.
    /// One line, no CR or LF; empty: no note.
    std::string transferNote;
    /// Download transfers: how many bytes the asked range holds, when known. A 206 that
    /// answers the range and runs past it (a server that sends to the end of the file)
    /// ends, complete, once these bytes are in; the rest is never read.
    std::optional<std::int64_t> rangeBytes;

    void setHeader(std::string name, std::string value);
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const; // case-insensitive
};

/// The final HTTP response of a transfer (after redirects; 1xx answers skipped).
struct HTTPURLResponse {
    int statusCode = 0;
    /// The URL that answered (the last one after redirects).
    std::string url;
    /// Header fields as received, in order; names keep the server's case.
    std::vector<std::pair<std::string, std::string>> headers;

    /// The first field of that name, the name compared without regard to case.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
    /// "Content-Length" read as a non-negative decimal number; none when absent or invalid.
    [[nodiscard]] std::optional<std::int64_t> expectedContentLength() const;
    /// "Content-Range: bytes a-b/c": the first and last byte sent and the whole length
    /// (none for "*").
    struct ContentRange {
        std::int64_t first = 0;
        std::int64_t last = 0;
        std::optional<std::int64_t> total;
    };
    /// The answer's "Content-Range"; none when absent or not of that form.
    [[nodiscard]] std::optional<ContentRange> contentRange() const;
    /// The first byte of a "Content-Range: bytes a-b/c" answer; none otherwise.
    [[nodiscard]] std::optional<std::int64_t> contentRangeStart() const;
    /// True when "Content-Encoding" names a coding other than "identity": the body is
    /// not the resource's own bytes.
    [[nodiscard]] bool hasContentCoding() const;
};

/// Data that lets the bytes of a stopped download transfer be recovered: read it with
/// `resumeDataTemporaryFilePath`. Opaque to its holders.
struct ResumeData {
    std::string bytes;
};

/// The closed file that holds exactly the body bytes a stopped transfer received,
/// starting at the first byte its request asked for; none when the data is not resume
/// data of this program or the file no longer exists.
[[nodiscard]] std::optional<std::filesystem::path> resumeDataTemporaryFilePath(const ResumeData& data);

struct URLError {
    enum class Code {
        cancelled,             // cancel(), cancelByProducingResumeData, or a data transfer answered "cancel"
        badURL,                // the URL does not parse
        unsupportedURL,        // a scheme other than http or https (also on a redirect)
        badRequest,            // a header value with CR or LF
        timedOut,              // idle timeout while connecting or receiving
        cannotFindHost,        // name resolution failed
        cannotConnectToHost,   // refused, no route
        networkConnectionLost, // the connection broke after it was made
        secureConnectionFailed,
        tooManyRedirects,
        badServerResponse, // garbage headers, a body shorter or longer than announced
        cannotWriteToFile,
        unknown,
    };
    Code code = Code::unknown;
    /// A sentence for logs and the user; never holds userinfo of a URL.
    std::string localizedDescription;
    /// For download transfers that stopped after the response with trustworthy bytes.
    std::optional<ResumeData> resumeData;
};

using TaskIdentifier = std::uint64_t;

enum class TaskState { running, suspended, canceling, completed };

class URLSession;

/// One transfer. Made by a session, started by `resume`. Any thread may call its
/// members; its delegate callbacks arrive on the session's delegate queue.
class URLSessionTask {
public:
    virtual ~URLSessionTask() = default;

    /// Unique within its session, and never repeated across runs of the program.
    [[nodiscard]] virtual TaskIdentifier taskIdentifier() const = 0;
    [[nodiscard]] virtual const URLRequest& originalRequest() const = 0;
    [[nodiscard]] virtual TaskState state() const = 0;
    /// The final response once it arrived.
    [[nodiscard]] virtual std::optional<HTTPURLResponse> response() const = 0;
    /// The error it completed with, once completed with one.
    [[nodiscard]] virtual std::optional<URLError> error() const = 0;
    /// True when the request had no "Range" header, or when the response is a 206 whose
    /// "Content-Range" starts at the byte the request asked for. False before a response.
    [[nodiscard]] virtual bool answersRequestedRange() const = 0;

    /// Starts a new transfer (or one the session holds because it waits for connectivity).
    virtual void resume() = 0;
    /// Stops the transfer; it completes with `URLError::Code::cancelled`.
    virtual void cancel() = 0;
};

/// A headers-only or small-body request on the default session.
class URLSessionDataTask : public virtual URLSessionTask {};

/// A transfer whose body goes to a temporary file under Caches.
class URLSessionDownloadTask : public virtual URLSessionTask {
public:
    /// Stops the transfer, closes its file and hands it over: the session will not delete
    /// it. `completion` runs exactly once on the delegate queue, always: with resume data
    /// when the bytes received so far are trustworthy (a 206 that starts where the request
    /// asked, or a 200 to a request without "Range"), otherwise none (also when the task
    /// had already finished or failed without leaving a file). The task then completes
    /// with `URLError::Code::cancelled` (the delegate's `didComplete` runs after it).
    virtual void cancelByProducingResumeData(std::function<void(std::optional<ResumeData>)> completion) = 0;
};

enum class ResponseDisposition { cancel, allow };

/// Receives a session's events, on the session's delegate queue, in order. Every method
/// has a default that does nothing (a data response is allowed).
class URLSessionDelegate {
public:
    virtual ~URLSessionDelegate() = default;

    /// Data transfers: the final response's headers are in. `completion` must be called
    /// (on any thread): "cancel" ends the transfer without reading the body.
    virtual void didReceiveResponse(URLSession& session, URLSessionDataTask& task, const HTTPURLResponse& response,
                                    std::function<void(ResponseDisposition)> completion);
    /// Data transfers that were allowed: a block of the body.
    virtual void didReceiveData(URLSession& session, URLSessionDataTask& task, std::string_view data);

    /// Download transfers: the final response's headers are in, before any body byte is
    /// written. `task.answersRequestedRange()` tells whether it serves the asked range.
    virtual void didReceiveDownloadResponse(URLSession& session, URLSessionDownloadTask& task,
                                            const HTTPURLResponse& response);
    /// Download transfers: progress; `totalBytesWritten` counts this transfer's body bytes.
    /// Throttled to about ten calls a second per transfer.
    virtual void didWriteData(URLSession& session, URLSessionDownloadTask& task, std::int64_t bytesWritten,
                              std::int64_t totalBytesWritten, std::optional<std::int64_t> totalBytesExpectedToWrite);
    /// Download transfers: the body is complete (any HTTP status, 4xx and 5xx included;
    /// `task.response()` holds it). The file at `location` is deleted after this returns
    /// unless it was moved away.
    virtual void didFinishDownloadingTo(URLSession& session, URLSessionDownloadTask& task,
                                        const std::filesystem::path& location);

    /// Every transfer, last: the error, or none after a finished body. A transfer always
    /// gets either a response or an error before this.
    virtual void didComplete(URLSession& session, URLSessionTask& task, const std::optional<URLError>& error);

    /// The background session has delivered the events it held for the application.
    /// Never fired on Linux, where the process does not outlive its transfers.
    virtual void didFinishEventsForBackgroundURLSession(URLSession& session);
};

struct URLSessionConfiguration {
    /// Set for the background session ("com.quillmarsh.glimmerquill.background").
    std::optional<std::string> identifier;
    /// Counted across all of the session's network threads.
    int httpMaximumConnectionsPerHost = 6;
    /// How many network threads the session spreads its transfers over; none: as many as
    /// the machine has hardware threads, four at most. Never more than
    /// `httpMaximumConnectionsPerHost`.
    std::optional<int> networkThreads;
    /// A transfer that cannot connect waits and tries again with back-off instead of failing.
    bool waitsForConnectivity = false;
    bool isDiscretionary = false;
    /// Back-off while waiting for connectivity: from the first to the second value, doubling.
    std::chrono::milliseconds connectivityRetryMin = std::chrono::seconds(1);
    std::chrono::milliseconds connectivityRetryMax = std::chrono::seconds(30);
    /// Where download transfers write their bodies; under Caches by default, so that a
    /// finished file moves to its piece by a rename.
    std::optional<std::filesystem::path> temporaryDirectory;
    /// Where the session keeps its transfer counter across runs; Application Support by default.
    std::optional<std::filesystem::path> stateDirectory;
};

/// A set of transfers sharing a configuration. Transfers run on the session's own network
/// threads (see `URLSessionConfiguration::networkThreads`); each transfer stays on one of
/// them from `resume` to its end. Delegate callbacks are delivered on `delegateQueue`, in
/// order for each transfer (events of different transfers may interleave).
class URLSession : public std::enable_shared_from_this<URLSession> {
public:
    virtual ~URLSession() = default;

    /// A new session. The delegate is held without ownership; callbacks for a delegate
    /// that is gone are dropped.
    [[nodiscard]] static std::shared_ptr<URLSession>
    make(URLSessionConfiguration configuration, std::weak_ptr<URLSessionDelegate> delegate, QueuePtr delegateQueue);

    [[nodiscard]] virtual const URLSessionConfiguration& configuration() const = 0;

    /// Creating never fails; a request that cannot be sent completes with its error after
    /// `resume`, without touching the network.
    [[nodiscard]] virtual std::shared_ptr<URLSessionDataTask> dataTask(URLRequest request) = 0;
    [[nodiscard]] virtual std::shared_ptr<URLSessionDownloadTask> downloadTask(URLRequest request) = 0;

    /// The session's unfinished download transfers, answered on the delegate queue (after
    /// a restart of the program the list is empty: no transfer outlives its process).
    /// From the call until the answer has been delivered, the session holds its other
    /// events; they follow the answer in order.
    virtual void getTasks(std::function<void(std::vector<std::shared_ptr<URLSessionDownloadTask>>)> completion) = 0;

    /// Cancels every transfer and stops the network threads; no delegate callback starts
    /// after it returns (the completions of `cancelByProducingResumeData` and `getTasks`
    /// still run, once each).
    virtual void invalidateAndCancel() = 0;

    /// Empties the cookie jar that all sessions share.
    static void clearSharedCookies();
};

} // namespace vorn::net
