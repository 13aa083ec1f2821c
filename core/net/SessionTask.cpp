#include "core/net/SessionTask.h"

#include "core/foundation/Url.h"
#include "core/net/CurlShared.h"
#include "core/net/NetworkPath.h"
#include "core/net/RequestCheck.h"
#include "core/net/ResumeDataFormat.h"
#include "core/net/TransferFiles.h"
#include "core/net/URLErrors.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

namespace vorn::net {
namespace {

// Large reads keep the per-block cost (callbacks, write calls) low on fast links.
constexpr long RECEIVE_BUFFER_BYTES = 512 * 1024;
constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(100);
constexpr long MAXIMUM_REDIRECTS = 16;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

SessionTask::SessionTask(std::shared_ptr<SessionCore> core, TaskIdentifier identifier, URLRequest request, Kind kind)
    : m_core(std::move(core)), m_identifier(identifier), m_request(std::move(request)), m_kind(kind),
      m_requestedStart(RequestCheck::requestedRangeStart(m_request)) {}

SessionTask::~SessionTask() {
    // The loop holds every task whose handle is in the multi handle, so none is here.
    releaseTransfer();
    deleteFile();
    releaseLoop();
}

TransferLoop& SessionTask::loop() {
    std::call_once(m_loopGiven, [this] {
        m_loopIndex = m_core->loops->assign();
        m_hasLoop = true;
    });
    return m_core->loops->at(m_loopIndex);
}

void SessionTask::releaseLoop() {
    // Counted once it has a loop, until it has finished; the least busy loop takes the
    // next transfer.
    if (m_hasLoop && !m_loopReleased) {
        m_loopReleased = true;
        m_core->loops->release(m_loopIndex);
    }
}

TaskState SessionTask::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::optional<HTTPURLResponse> SessionTask::response() const {
    std::lock_guard lock(m_mutex);
    return m_response;
}

std::optional<URLError> SessionTask::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool SessionTask::answersRequestedRange() const {
    std::lock_guard lock(m_mutex);
    return m_answersRange;
}

void SessionTask::setSnapshot(const std::function<void()>& change) {
    std::lock_guard lock(m_mutex);
    change();
}

std::shared_ptr<URLSessionDataTask> SessionTask::asDataTask() {
    return std::dynamic_pointer_cast<URLSessionDataTask>(shared_from_this());
}

std::shared_ptr<URLSessionDownloadTask> SessionTask::asDownloadTask() {
    return std::dynamic_pointer_cast<URLSessionDownloadTask>(shared_from_this());
}

void SessionTask::resume() {
    setSnapshot([this] {
        if (m_state == TaskState::suspended) {
            m_state = TaskState::running;
        }
    });
    loop().post([self = shared_from_this()] { self->start(); });
}

void SessionTask::cancel() {
    setSnapshot([this] {
        if (m_state != TaskState::completed) {
            m_state = TaskState::canceling;
        }
    });
    loop().post([self = shared_from_this()] {
        if (!self->m_finished) {
            self->stopTransfer();
            self->deleteFile();
            self->complete(makeURLError(URLError::Code::cancelled));
        }
    });
}

void SessionTask::stopProducingResumeData(std::function<void(std::optional<ResumeData>)> completion) {
    setSnapshot([this] {
        if (m_state != TaskState::completed) {
            m_state = TaskState::canceling;
        }
    });
    // The completion is shared so that it still runs, with nothing, when the session has
    // already stopped its network threads.
    auto once = std::make_shared<std::function<void(std::optional<ResumeData>)>>(std::move(completion));
    const bool posted = loop().post([self = shared_from_this(), once] {
        auto answer = std::move(*once);
        if (self->m_finished) {
            // What there is: the bytes a failed transfer left, while they still exist.
            std::optional<ResumeData> left;
            if (const auto error = self->error();
                error && error->resumeData && resumeDataTemporaryFilePath(*error->resumeData)) {
                left = error->resumeData;
            }
            self->m_core->events->deliverAlways([answer = std::move(answer), left = std::move(left)] { answer(left); });
            return;
        }
        self->stopTransfer();
        self->reportProgress();
        auto data = self->handOverFile();
        self->m_core->events->deliverAlways([answer = std::move(answer), data = std::move(data)] { answer(data); });
        self->complete(makeURLError(URLError::Code::cancelled));
    });
    if (!posted) {
        m_core->events->deliverAlways([once] { (*once)(std::nullopt); });
    }
}

void SessionTask::abandonOnItsLoop() {
    loop().post([self = shared_from_this()] { self->abandon(); });
}

// Network thread from here on.

void SessionTask::abandon() {
    if (m_finished) {
        return;
    }
    stopTransfer();
    deleteFile();
    m_finished = true;
    releaseLoop();
    setSnapshot([this] {
        m_state = TaskState::completed;
        m_error = makeURLError(URLError::Code::cancelled);
    });
}

void SessionTask::start() {
    if (m_finished || m_running) {
        return;
    }
    if (m_retryTimer != 0) {
        loop().cancelTimer(m_retryTimer);
        m_retryTimer = 0;
    }
    if (const auto problem = RequestCheck::problem(m_request)) {
        complete(makeURLError(*problem));
        return;
    }
    if (!m_request.allowsCellularAccess && !NetworkPath::hasUnmeteredInterface()) {
        if (m_core->configuration.waitsForConnectivity) {
            waitForConnectivity();
        } else {
            complete(makeURLError(URLError::Code::cannotConnectToHost));
        }
        return;
    }
    if (auto failure = configureTransfer()) {
        releaseTransfer();
        complete(std::move(*failure));
        return;
    }
    m_running = loop().add(m_easy, [self = shared_from_this()](CURLcode result) { self->onDone(result); });
    if (!m_running) {
        releaseTransfer();
        complete(makeURLError(URLError::Code::unknown));
    }
}

std::optional<URLError> SessionTask::configureTransfer() {
    m_easy = curl_easy_init();
    if (!m_easy) {
        return makeURLError(URLError::Code::unknown);
    }
    for (const auto& [name, value] : m_request.headers) {
        // "Name;" sends an empty value; "Name:" would remove the header instead.
        const auto line = value.empty() ? name + ";" : name + ": " + value;
        m_sentHeaders = curl_slist_append(m_sentHeaders, line.c_str());
    }
    const auto timeout = std::max<long>(1, static_cast<long>(m_request.timeout.count()));

    curl_easy_setopt(m_easy, CURLOPT_URL, m_request.url.c_str());
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, MAXIMUM_REDIRECTS);
    // A credential set for one host is not sent to another after a redirect.
    curl_easy_setopt(m_easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_sentHeaders);
    // Bodies and lengths are the raw bytes on the wire.
    curl_easy_setopt(m_easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(m_easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(m_easy, CURLOPT_SHARE, CurlShared::cookieShare());
    curl_easy_setopt(m_easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
    // The request's timeout bounds connecting; after that it is an idle limit (onProgress).
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    // With a low-speed limit set, libcurl looks at the transfer once a second by itself, so
    // onProgress runs during a stall although no socket of it becomes ready. The idle limit
    // is onProgress's alone: libcurl's own would end a steady trickle under one byte a
    // second, so its time is one it never reaches.
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(INT_MAX / 1000));
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &SessionTask::onHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &SessionTask::onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &SessionTask::onProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);

    m_abortReason.reset();
    m_blockStatus = 0;
    m_blockHeaders.clear();
    m_finalHeaders = false;
    m_lastBlockRedirected = false;
    m_trustworthy = false;
    m_bodyLimit.reset();
    m_decision = Decision::none;
    m_paused = false;
    m_doneWhilePending.reset();
    m_written = 0;
    m_reported = 0;
    m_lastActivity = Clock::now();
    m_lastDownloaded = 0;
    m_lastUploaded = 0;
    return std::nullopt;
}

bool SessionTask::hasNetworkToGoOver() const {
    const auto url = Url::parse(m_request.url);
    const std::string host = url && url->host() ? *url->host() : std::string();
    return NetworkPath::canReach(host) && (m_request.allowsCellularAccess || NetworkPath::hasUnmeteredInterface());
}

void SessionTask::waitForConnectivity() {
    const auto& config = m_core->configuration;
    m_backoff =
        m_backoff.count() == 0 ? config.connectivityRetryMin : std::min(m_backoff * 2, config.connectivityRetryMax);
    m_retryTimer = loop().schedule(m_backoff, [self = shared_from_this()] {
        self->m_retryTimer = 0;
        self->start();
    });
}

void SessionTask::stopTransfer() {
    if (m_running) {
        loop().remove(m_easy);
        m_running = false;
    }
    if (m_retryTimer != 0) {
        loop().cancelTimer(m_retryTimer);
        m_retryTimer = 0;
    }
    releaseTransfer();
}

void SessionTask::releaseTransfer() {
    if (m_easy) {
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
    }
    if (m_sentHeaders) {
        curl_slist_free_all(m_sentHeaders);
        m_sentHeaders = nullptr;
    }
}

void SessionTask::onDone(CURLcode result) {
    m_running = false;
    if (m_decision == Decision::pending) {
        // A data transfer whose body was short enough to arrive before the delegate's answer.
        m_doneWhilePending = result;
        return;
    }
    if (result == CURLE_OK && !m_finalHeaders && m_blockStatus > 0) {
        // libcurl did not follow an answer we took for a redirect: it is the final one.
        if (!acceptFinalHeaders()) {
            result = CURLE_WRITE_ERROR;
        } else if (m_decision == Decision::pending) {
            m_doneWhilePending = result;
            return;
        }
    }
    if (m_kind == Kind::download && m_finalHeaders && m_bodyLimit && m_written == *m_bodyLimit) {
        // The asked bytes are all in: whatever the server sent or failed to send after
        // them (it was stopped at the limit) does not matter.
        releaseTransfer();
        completeDownload();
        return;
    }
    if (m_abortReason) {
        releaseTransfer();
        complete(makeURLError(*m_abortReason, handOverFile()));
        return;
    }
    if (result == CURLE_OK && m_finalHeaders) {
        if (m_kind == Kind::download) {
            if (m_expected && *m_expected != m_written) {
                releaseTransfer();
                complete(makeURLError(URLError::Code::badServerResponse, handOverFile()));
                return;
            }
            releaseTransfer();
            completeDownload();
            return;
        }
        releaseTransfer();
        complete(std::nullopt);
        return;
    }
    releaseTransfer();
    if (result == CURLE_OK) {
        complete(makeURLError(URLError::Code::badServerResponse));
        return;
    }
    // A refusal, an unknown host or no route while a network is up is the answer: the
    // transfer fails with it. Only without a network to go over does it wait and try again.
    if (!m_finalHeaders && isConnectivityFailure(result) && m_core->configuration.waitsForConnectivity &&
        !hasNetworkToGoOver()) {
        waitForConnectivity();
        return;
    }
    const auto code = codeForCurlResult(result, m_lastBlockRedirected);
    complete(makeURLError(code, handOverFile()));
}

void SessionTask::completeDownload() {
    reportProgress();
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed) {
        deleteFile();
        complete(makeURLError(URLError::Code::cannotWriteToFile));
        return;
    }
    auto file = std::exchange(m_file, {});
    TransferFiles::removeNote(file);
    auto removeFile = [file] {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    };
    m_core->events->deliver(
        [task = asDownloadTask(), file, removeFile](URLSessionDelegate& delegate, URLSession& session) {
            delegate.didFinishDownloadingTo(session, *task, file);
            removeFile(); // unless the delegate moved it away
        },
        removeFile);
    complete(std::nullopt);
}

void SessionTask::complete(std::optional<URLError> error) {
    m_finished = true;
    releaseLoop();
    if (m_kind == Kind::download) {
        reportProgress();
    }
    setSnapshot([this, &error] {
        m_state = TaskState::completed;
        m_error = error;
    });
    m_core->events->deliver(
        [task = shared_from_this(), error = std::move(error)](URLSessionDelegate& delegate, URLSession& session) {
            delegate.didComplete(session, *task, error);
        });
}

std::optional<ResumeData> SessionTask::handOverFile() {
    if (m_fd < 0) {
        return std::nullopt;
    }
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed || !m_trustworthy) {
        deleteFile();
        return std::nullopt;
    }
    // From here on the file belongs to whoever reads the resume data.
    auto file = std::exchange(m_file, {});
    TransferFiles::removeNote(file);
    return encodeResumeData({file, m_written, m_requestedStart.value_or(0)});
}

void SessionTask::deleteFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_file.empty()) {
        ::unlink(m_file.c_str());
        TransferFiles::removeNote(m_file);
        m_file.clear();
    }
}

void SessionTask::decide(ResponseDisposition disposition) {
    if (m_finished || m_decision != Decision::pending) {
        return;
    }
    if (disposition == ResponseDisposition::cancel) {
        m_decision = Decision::cancelled;
        stopTransfer();
        complete(makeURLError(URLError::Code::cancelled));
        return;
    }
    m_decision = Decision::allowed;
    if (m_doneWhilePending) {
        onDone(*std::exchange(m_doneWhilePending, std::nullopt));
    } else if (m_paused) {
        m_paused = false;
        m_lastActivity = Clock::now();
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }
}

bool SessionTask::acceptFinalHeaders() {
    m_finalHeaders = true;
    m_lastBlockRedirected = false;
    HTTPURLResponse response;
    response.statusCode = m_blockStatus;
    response.headers = m_blockHeaders;
    char* effective = nullptr;
    if (curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
        response.url = effective;
    }
    const auto asked = m_request.header("Range").has_value();
    // A coded body (a server that compresses its 206 answers) holds other bytes than the
    // range: appended to a piece they would spoil the file.
    const bool answersRange =
        !asked || (response.statusCode == 206 && m_requestedStart && response.contentRangeStart() == m_requestedStart &&
                   !response.hasContentCoding());
    m_trustworthy = asked ? (response.statusCode == 206 && answersRange) : response.statusCode == 200;
    setSnapshot([this, &response, answersRange] {
        m_response = response;
        m_answersRange = answersRange;
    });

    if (m_kind == Kind::data) {
        m_decision = Decision::pending;
        auto answer = [self = shared_from_this()](ResponseDisposition disposition) {
            self->loop().post([self, disposition] { self->decide(disposition); });
        };
        m_core->events->deliver(
            [task = asDataTask(), response, answer](URLSessionDelegate& delegate, URLSession& session) {
                delegate.didReceiveResponse(session, *task, response, answer);
            },
            // Nobody listens any more: end the transfer.
            [answer] { answer(ResponseDisposition::cancel); });
        return true;
    }

    m_expected = response.expectedContentLength();
    if (asked && answersRange && response.statusCode == 206) {
        m_bodyLimit = m_request.rangeBytes;
    }
    m_file =
        m_core->temporaryDirectory / ("transfer-" + std::to_string(m_identifier) + "-" + m_core->fileToken + ".tmp");
    std::error_code ignored;
    std::filesystem::create_directories(m_core->temporaryDirectory, ignored);
    m_fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        m_file.clear();
        m_abortReason = URLError::Code::cannotWriteToFile;
        return false;
    }
    if (m_trustworthy && !m_request.transferNote.empty()) {
        // A failure to write it only costs the bytes after a crash.
        const auto validator = [&response](std::string_view name) {
            auto value = response.header(name);
            return value && !value->empty() ? value : std::nullopt;
        };
        (void)TransferFiles::writeNote(m_file, {m_request.transferNote, m_requestedStart.value_or(0), validator("ETag"),
                                                validator("Last-Modified")});
    }
    m_lastReport = Clock::now();
    m_core->events->deliver(
        [task = asDownloadTask(), response = std::move(response)](URLSessionDelegate& delegate, URLSession& session) {
            delegate.didReceiveDownloadResponse(session, *task, response);
        });
    return true;
}

void SessionTask::reportProgress() {
    if (m_written > m_reported) {
        deliverProgress(Clock::now());
    }
}

void SessionTask::deliverProgress(Clock::time_point now) {
    const auto delta = m_written - m_reported;
    m_reported = m_written;
    m_lastReport = now;
    m_core->events->deliver([task = asDownloadTask(), delta, total = m_written,
                             expected = m_expected](URLSessionDelegate& delegate, URLSession& session) {
        delegate.didWriteData(session, *task, delta, total, expected);
    });
}

std::size_t SessionTask::onHeader(char* data, std::size_t size, std::size_t count, void* task) {
    return static_cast<SessionTask*>(task)->handleHeaderLine(std::string_view(data, size * count));
}

std::size_t SessionTask::onBody(char* data, std::size_t size, std::size_t count, void* task) {
    return static_cast<SessionTask*>(task)->handleBody(data, size * count);
}

int SessionTask::onProgress(void* task, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    return static_cast<SessionTask*>(task)->handleProgress(downloaded, uploaded);
}

std::size_t SessionTask::handleHeaderLine(std::string_view raw) {
    m_lastActivity = Clock::now();
    if (m_finalHeaders) {
        return raw.size(); // trailers
    }
    const auto line = trimmed(raw);
    if (line.substr(0, 5) == "HTTP/") {
        // A new answer begins: a 1xx, a redirect, or the final one.
        m_blockHeaders.clear();
        m_blockStatus = 0;
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            const auto code = HeaderFields::parseNonNegative(line.substr(space + 1, 3));
            m_blockStatus = code ? static_cast<int>(*code) : 0;
        }
        return raw.size();
    }
    if (line.empty()) {
        if (m_blockStatus < 200) {
            return raw.size(); // 1xx, skipped
        }
        const auto location = HeaderFields::find(m_blockHeaders, "Location");
        if (m_blockStatus >= 300 && m_blockStatus < 400 && location && !trimmed(*location).empty()) {
            m_lastBlockRedirected = true; // libcurl follows it
            return raw.size();
        }
        return acceptFinalHeaders() ? raw.size() : 0;
    }
    if ((raw.front() == ' ' || raw.front() == '\t') && !m_blockHeaders.empty()) {
        auto& value = m_blockHeaders.back().second;
        value += value.empty() ? "" : " ";
        value += line;
        return raw.size();
    }
    // A field must be "name: value" with a token for a name; anything else is garbage.
    const auto colon = line.find(':');
    const auto name = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
    const auto value = colon == std::string_view::npos ? std::string_view() : trimmed(line.substr(colon + 1));
    if (!HeaderFields::isSendable(name, value)) {
        m_abortReason = URLError::Code::badServerResponse;
        return 0;
    }
    m_blockHeaders.emplace_back(std::string(name), std::string(value));
    return raw.size();
}

std::size_t SessionTask::handleBody(const char* data, std::size_t length) {
    if (!m_finalHeaders) {
        return length; // the body of an answer that was not the final one
    }
    if (m_kind == Kind::data) {
        if (m_decision == Decision::pending) {
            m_paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (m_decision != Decision::allowed) {
            return 0;
        }
        m_lastActivity = Clock::now();
        m_core->events->deliver([task = asDataTask(), bytes = std::string(data, length)](URLSessionDelegate& delegate,
                                                                                         URLSession& session) {
            delegate.didReceiveData(session, *task, bytes);
        });
        return length;
    }
    std::size_t kept = length;
    const bool pastLimit = m_bodyLimit && m_written + static_cast<std::int64_t>(length) > *m_bodyLimit;
    if (pastLimit) {
        kept = static_cast<std::size_t>(*m_bodyLimit - m_written);
    }
    if (m_fd < 0 || !writeAll(m_fd, data, kept)) {
        // A full disk takes part of a block before it refuses: the file goes back to the
        // bytes counted, so that what arrived before stays usable as resume data.
        if (m_fd >= 0 && ::ftruncate(m_fd, static_cast<off_t>(m_written)) != 0) {
            deleteFile();
        }
        m_abortReason = URLError::Code::cannotWriteToFile;
        return 0;
    }
    m_written += static_cast<std::int64_t>(kept);
    const auto now = Clock::now();
    m_lastActivity = now;
    if (now - m_lastReport >= PROGRESS_INTERVAL) {
        deliverProgress(now);
    }
    // Fewer bytes than given make libcurl end the transfer; onDone completes it.
    return pastLimit ? 0 : length;
}

int SessionTask::handleProgress(curl_off_t downloaded, curl_off_t uploaded) {
    const auto now = Clock::now();
    if (m_written > m_reported && now - m_lastReport >= PROGRESS_INTERVAL) {
        deliverProgress(now); // the last blocks before a pause in the stream
    }
    if (m_paused || downloaded != m_lastDownloaded || uploaded != m_lastUploaded) {
        m_lastDownloaded = downloaded;
        m_lastUploaded = uploaded;
        m_lastActivity = std::max(m_lastActivity, now);
        return 0;
    }
    if (now - m_lastActivity > m_request.timeout) {
        m_abortReason = URLError::Code::timedOut;
        return 1;
    }
    return 0;
}

} // namespace vorn::net
