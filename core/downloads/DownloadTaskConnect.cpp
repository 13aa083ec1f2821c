// The connect request of a download and the handling of its answer: the part plan
// is judged from the headers, and the parts start.
#include "core/downloads/DownloadTask.h"

#include "core/services/Alert.h"
#include "core/downloads/DownloadAlerts.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadUrl.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Connects a download by sending one request whose answer decides how the file is split into
// parts, and then starts the parts that still need bytes. Control runs from connect through
// connectNow to onProbeResponse, which holds the answer back until no part is pausing, and then to
// handleProbeResponse and startParts. The member connectRequest marks the one request whose answer
// still counts; a late answer to any other is dropped. A 401 answer leads to the login prompt,
// which either stores credentials and connects again or fails the download.
std::string base64(std::string_view bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    // Four characters for each started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 2 < bytes.size(); index += 3) {
        // The cast to unsigned char keeps bytes above 127 from being sign-extended and spilling
        // ones into the higher bits of the block.
        const std::uint32_t block = (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])) << 16) |
                                    (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index + 1])) << 8) |
                                    static_cast<unsigned char>(bytes[index + 2]);
        encoded += ALPHABET[(block >> 18) & 63];
        encoded += ALPHABET[(block >> 12) & 63];
        encoded += ALPHABET[(block >> 6) & 63];
        encoded += ALPHABET[block & 63];
    }
    // One or two bytes can be left over, and padding brings the output to a multiple of four: "ab"
    // becomes "YWI=", "a" becomes "YQ==". Empty input gives an empty string.
    const std::size_t rest = bytes.size() - index;
    if (rest > 0) {
        std::uint32_t block = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])) << 16;
        if (rest == 2) {
            block |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index + 1])) << 8;
        }
        encoded += ALPHABET[(block >> 18) & 63];
        encoded += ALPHABET[(block >> 12) & 63];
        encoded += rest == 2 ? ALPHABET[(block >> 6) & 63] : '=';
        encoded += '=';
    }
    return encoded;
}

} // namespace

void DownloadTask::connect() {
    // A finished download is not connected again (its pieces are merged and gone), and a
    // merge in progress is not joined by a second one: `restart` fetches anew.
    const auto current = status.value();
    // resumeCutOffMerge stands last because it acts: when it returns true it has already restarted
    // the merge or marked the download completed, so no request may follow.
    if (current == DownloadStatus::finishing || current == DownloadStatus::completed || resumeCutOffMerge()) {
        return;
    }
    connectNow();
}

void DownloadTask::connectNow() {
    if (!isReady || m_cancelled) {
        return;
    }
    const auto parsed = Url::parse(url);
    // A link that does not parse skips this branch even if it looks like a playlist, and ends as
    // failed below.
    if (parsed && (DownloadUrl::isPlaylist(url) || DownloadUrl::isPlaylistExtension(fileExtension(fileURL())))) {
        // A playlist is saved as its link, not fetched.
        std::error_code error;
        fs::create_directories(fileURL().parent_path(), error);
        (void)writeFileAtomically(fileURL(), url);
        status.accept(DownloadStatus::completed);
        return;
    }
    // At most one connect request counts at a time, so an earlier one is cancelled before its
    // replacement is made.
    if (connectRequest) {
        connectRequest->cancel();
        connectRequest.reset();
    }
    status.accept(DownloadStatus::connecting);
    log("Retriving data from server.");
    if (!parsed) {
        log("Request failed: invalid url");
        status.accept(DownloadStatus::fail);
        return;
    }

    net::URLRequest probe;
    probe.url = url;
    auto manager = DownloadManager::shared();
    probe.timeout = manager->requestTimeout();
    if (referer) {
        probe.headers.emplace_back("Referer", *referer);
    }
    if (authData) {
        probe.headers.emplace_back("Authorization", "Basic " + *authData);
    }
    if (userAgent) {
        probe.headers.emplace_back("User-Agent", *userAgent);
    }

    auto transfer = manager->defaultSession()->dataTask(std::move(probe));
    connectRequest = transfer;
    // The callback holds weak pointers only, so a pending request does not keep a discarded
    // download alive.
    std::weak_ptr<DownloadTask> weak = weak_from_this();
    std::weak_ptr<net::URLSessionDataTask> weakTransfer = transfer;
    // Taken now, so that the answer is judged with the host that was asked even if url changes in
    // the meantime.
    const std::string host = DownloadUrl::host(url).value_or("");
    manager->registerDataTaskCallbacks(
        *transfer,
        [weak, weakTransfer, host](const std::optional<net::HTTPURLResponse>& response,
                                   const std::optional<net::URLError>& error) {
            auto task = weak.lock();
            auto answered = weakTransfer.lock();
            if (task && answered) {
                task->onProbeResponse(answered, response, error, host);
            }
        },
        [] {});
    // Started last: connectRequest and the callbacks must be in place before an answer can arrive,
    // since onProbeResponse compares against connectRequest.
    transfer->resume();
}

void DownloadTask::onProbeResponse(const std::shared_ptr<net::URLSessionDataTask>& probe,
                                   const std::optional<net::HTTPURLResponse>& response,
                                   const std::optional<net::URLError>& error, const std::string& host) {
    // An answer to a request that was replaced or cancelled changes nothing.
    if (m_cancelled || probe != connectRequest) {
        return;
    }
    std::weak_ptr<DownloadTask> weak = weak_from_this();
    std::weak_ptr<net::URLSessionDataTask> weakProbe = probe;
    // A part that is still pausing has not settled its pieces, and the answer may replan or
    // restart the parts, so handling waits for it. Response, error and host are copied because the
    // wait can outlast this call.
    whenNoPartIsPausing([weak, weakProbe, response, error, host] {
        auto task = weak.lock();
        auto answered = weakProbe.lock();
        // Checked again because a cancel or a newer connect may have come during the wait.
        if (!task || task->m_cancelled || !answered || answered != task->connectRequest) {
            return;
        }
        task->connectRequest.reset();
        task->handleProbeResponse(response, error, host);
    });
}

void DownloadTask::whenNoPartIsPausing(std::function<void()> continuation) {
    const bool pausing = std::any_of(downloadRequests.begin(), downloadRequests.end(),
                                     [](const auto& part) { return part->isPausing.get(); });
    // With nothing pausing, the continuation runs inside this call, before it returns.
    if (!pausing) {
        continuation();
        return;
    }
    m_afterPauses.push_back(std::move(continuation));
}

void DownloadTask::partPauseSettled() {
    const bool pausing = std::any_of(downloadRequests.begin(), downloadRequests.end(),
                                     [](const auto& part) { return part->isPausing.get(); });
    // If three parts are pausing, the first two to settle return here and the third lets the
    // waiting work run.
    if (pausing) {
        return;
    }
    // The pauses stored their pieces after the status change was saved: the record must
    // name them, or a stop before the next save would restore stale piece counters.
    save();
    // The list is emptied before anything runs, so a continuation that queues another one does not
    // change the vector being looped over, and none runs twice.
    auto continuations = std::exchange(m_afterPauses, {});
    for (auto& continuation : continuations) {
        continuation();
    }
}

void DownloadTask::handleProbeResponse(const std::optional<net::HTTPURLResponse>& response,
                                       const std::optional<net::URLError>& error, const std::string& host) {
    // The status code is judged before the transport error, so a 401 reaches the login prompt even
    // if an error came with it.
    if (response && (response->statusCode < 200 || response->statusCode > 299)) {
        if (response->statusCode == 401) {
            // The status stays connecting until the prompt is answered through applyLogin or
            // cancelLogin.
            showLoginAlert();
            return;
        }
        log("Initial request failed: status code invalid (" + std::to_string(response->statusCode) + ")");
        status.accept(DownloadStatus::fail);
        return;
    }
    if (error) {
        log("Initial request failed: " + error->localizedDescription);
        status.accept(DownloadStatus::fail);
        return;
    }
    const net::HTTPURLResponse answer = response.value_or(net::HTTPURLResponse{});
    if (answer.statusCode == 206 && !fileLength(answer)) {
        // Only part of the file, and no word of how long it is: whatever was fetched
        // would be taken for the whole file.
        log("Initial request failed: the server sent part of the file without its length");
        status.accept(DownloadStatus::fail);
        return;
    }
    doPageCheck = false;

    HandshakeInput input;
    input.contentLength = contentLength.value();
    input.chunks = chunks.value();
    input.backgroundOnly = backgroundOnly;
    input.partCount = downloadRequests.size();
    // The first part stands for the whole plan here; without parts these two inputs keep their
    // defaults.
    if (!downloadRequests.empty()) {
        input.firstPartBackgroundOnly = downloadRequests.front()->backgroundOnly;
        input.firstPartAuthDiffers = downloadRequests.front()->authData != authData;
    }
    input.validators = validators;
    const auto decision = decideHandshake(input, answer, host);
    for (const auto& line : decision.logLines) {
        log(line);
    }
    // The decided values are stored before setupRequests, which takes no arguments and can learn
    // of them only through the members.
    contentLength.accept(decision.contentLength);
    backgroundOnly = decision.backgroundOnly;
    validators = decision.validators;
    if (decision.chunks != chunks.value()) {
        chunks.accept(decision.chunks);
    }
    if (decision.replan) {
        setupRequests();
    }
    // Runs without a replan too, so that parts kept from before carry the validators of this
    // answer.
    for (const auto& part : downloadRequests) {
        part->validators = validators;
    }
    // Must precede startParts: if every part is already whole the merge can follow at once, and
    // finalize does nothing while the status is still connecting.
    status.accept(DownloadStatus::active);
    startParts();
}

void DownloadTask::startParts() {
    std::shared_ptr<DownloadRequest> lastCompleted;
    bool allCompleted = true;
    for (const auto& part : downloadRequests) {
        const auto partStatus = part->status.value();
        if (partStatus == DownloadRequestStatus::completed) {
            continue;
        }
        if (partStatus == DownloadRequestStatus::active) {
            allCompleted = false;
            continue;
        }
        // A part whose pieces already hold its range (kept across a replan or a
        // relaunch) is not fetched again.
        if (part->startUnlessComplete()) {
            // True means that the part already holds its range and no transfer was started.
            lastCompleted = part;
        } else {
            allCompleted = false;
        }
    }
    // lastCompleted is empty when all parts were completed beforehand, and the last part then
    // stands in. The check for an empty list keeps back() from being called without parts.
    if (allCompleted && !downloadRequests.empty()) {
        allPartsCompleted(lastCompleted ? *lastCompleted : *downloadRequests.back());
    }
}

void DownloadTask::showLoginAlert() {
    std::weak_ptr<DownloadTask> weak = weak_from_this();
    Alert alert = makeLoginAlert(
        [weak](const std::string& user, const std::string& password) {
            if (auto task = weak.lock()) {
                task->applyLogin(user, password);
            }
        },
        [weak] {
            if (auto task = weak.lock()) {
                task->cancelLogin();
            }
        });
    Queue::main()->async([alert = std::move(alert)]() mutable { presentAlert(std::move(alert)); });
}

void DownloadTask::applyLogin(const std::string& user, const std::string& password) {
    if (m_cancelled) {
        return;
    }
    // User "a" with password "b" gives base64 of "a:b", which is "YTpi"; connectNow puts "Basic "
    // in front of it.
    authData = base64(user + ":" + password);
    connect();
}

void DownloadTask::cancelLogin() {
    if (m_cancelled) {
        return;
    }
    // Dropped so that a later connect does not send the credentials that were refused.
    authData.reset();
    status.accept(DownloadStatus::fail);
}

} // namespace vorn
