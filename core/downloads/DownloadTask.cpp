/*
 * Runs one download from its stored record to its finished parts: it plans the parts, follows
 * their progress, reacts to their answers and failures, and writes its state back to the store.
 * Part values flow through combined subscriptions into the task's own progress and byte counts,
 * while each status change triggers a save and starts or stops the speed timer. Transfer events
 * come in through the request and part handlers, which ignore parts that are no longer active, so
 * a part's status has to change before its transfer is cancelled. Once a download is cancelled, it
 * saves no more records and ignores late failures.
 */
#include "core/downloads/DownloadTask.h"

#include "core/downloads/DownloadAnalytics.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/SafeFileName.h"
#include "core/foundation/Debug.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/DownloadFolder.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Uuid.h"

#include <algorithm>
#include <numeric>

#include <sys/stat.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;

// File changes seen one after the other, without a part completing in between, before
// the download gives up.
constexpr int MOST_FILE_CHANGES_IN_A_ROW = 3;

// The components of "downloadFolder" that name a folder below Documents.
std::vector<std::string> downloadFolderComponents() {
    return DownloadFolder::usableComponents(Settings::shared().stringList(SettingsKey::downloadFolder),
                                            Paths::documents());
}

// True when `savePath` names a file below `documents` (lexically normal; a folder of its
// own, not Documents itself), symlinks resolved.
bool isSafeSavePath(const fs::path& documents, const std::string& savePath) {
    // C file functions stop reading at the first zero byte, so a name holding one would be checked
    // in one form and opened in another.
    if (savePath.find('\0') != std::string::npos) {
        return false;
    }
    std::string_view relative = savePath;
    // Joining a path that starts with a slash would replace the Documents folder instead of
    // extending it, so the leading slashes go first.
    while (relative.starts_with('/')) {
        relative.remove_prefix(1);
    }
    // Normalizing resolves the ".." steps before the comparison: below /d/Docs, the path
    // "a/../../x" becomes /d/x and is then refused.
    const fs::path file = (documents / fs::path(relative)).lexically_normal();
    // A path that is empty or ends in a slash has an empty file name and is refused here.
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // Lexically below Documents, and no component below it a symbolic link that could lead
    // elsewhere: a restore checks every record, so the components are looked at one by one
    // (a name that does not exist yet cannot lead anywhere) and the whole path resolved
    // only when a link is met.
    const auto [folderEnd, rest] = std::mismatch(documents.begin(), documents.end(), file.begin(), file.end());
    // The file must begin with every component of Documents and have at least one more. Comparing
    // whole components keeps /d/Docs2 from passing as a child of /d/Docs.
    if (folderEnd != documents.end() || rest == file.end()) {
        return false;
    }
    fs::path walked = documents;
    for (auto component = rest; component != file.end(); ++component) {
        walked /= *component;
        struct stat entry {};
        // lstat describes a link itself, where stat would follow it and hide that it is one.
        if (::lstat(walked.c_str(), &entry) != 0) {
            return true;
        }
        if (S_ISLNK(entry.st_mode)) {
            return isInsideFolder(documents, file);
        }
    }
    return true;
}

} // namespace

// The task has to be owned by a shared pointer before its callbacks are set up, because
// weak_from_this gives an empty pointer inside the constructor. That is why setupRequests and
// observeStatus are called on the finished object.
std::shared_ptr<DownloadTask> DownloadTask::make(Setup setup) {
    return std::shared_ptr<DownloadTask>(new DownloadTask(std::move(setup)));
}

DownloadTask::DownloadTask(Setup setup)
    : fileName(std::move(setup.fileName)), url(std::move(setup.url)), referer(std::move(setup.referer)),
      userAgent(std::move(setup.userAgent)), status(setup.status), chunks(setup.chunks),
      contentLength(setup.contentLength), savePath(std::move(setup.savePath)), id(setup.id),
      creationToken(setup.creationToken.empty() ? makeUuidString() : std::move(setup.creationToken)),
      isReady(setup.isReady), backgroundOnly(setup.backgroundOnly), m_saveQueue(std::move(setup.saveQueue)) {
    // A task that was given no queue gets a serial one of its own, so its saves still run in the
    // order in which they were queued.
    if (!m_saveQueue) {
        m_saveQueue = Queue::makeSerial("com.quillmarsh.glimmerquill.download." + std::to_string(id));
    }
}

DownloadTask::~DownloadTask() = default;

// The folder is normalized here because the save path check compares it component by component
// with a normalized path.
std::shared_ptr<DownloadTask> DownloadTask::initFromEntry(const DownloadEntry& entry, QueuePtr saveQueue) {
    return initFromEntry(entry, std::move(saveQueue), Paths::documents().lexically_normal());
}

// Rebuilds a task from its record in a fixed order: settle the status and destination, create the
// task, plan its parts, copy the stored part values in, and only then observe the status.
std::shared_ptr<DownloadTask> DownloadTask::initFromEntry(const DownloadEntry& entry, QueuePtr saveQueue,
                                                          const fs::path& documents) {
    Setup setup;
    setup.id = entry.id;
    setup.url = entry.url;
    setup.referer = entry.referer;
    setup.userAgent = entry.userAgent;
    setup.fileName = entry.filename;
    // Clamped as a 64-bit number before it is narrowed, so a stored 0 becomes 1, 40 becomes 12,
    // and a huge value cannot wrap around.
    setup.chunks = static_cast<int>(std::clamp<std::int64_t>(entry.chunks, 1, 12));
    setup.contentLength = entry.contentLength;
    setup.savePath = entry.savePath;
    // Until this is set, pause and restart return without doing anything.
    setup.isReady = false;
    setup.backgroundOnly = entry.backgroundOnly;
    switch (entry.status()) {
    case DownloadStatus::paused:
    case DownloadStatus::fail:
    case DownloadStatus::completed:
        setup.status = entry.status();
        break;
    // A download stored as active, connecting or finishing comes back paused, as does one whose
    // status is not recognized.
    default:
        setup.status = DownloadStatus::paused;
        break;
    }
    if (const std::string safeName = safeFileName(entry.filename);
        safeName != entry.filename || !isSafeSavePath(documents, entry.savePath)) {
        // Written by hand or by something else than this engine: never followed.
        Debug::log("[" + safeName + "] Stored destination leads outside the download folder.");
        // Runs after the switch so that fail overrides whatever status was restored, a completed
        // one included.
        setup.fileName = safeName;
        setup.savePath = makeSavePath(safeName);
        setup.status = DownloadStatus::fail;
    }
    setup.saveQueue = std::move(saveQueue);
    setup.creationToken = entry.creationToken;
    auto task = make(std::move(setup));
    // Set before setupRequests, which copies the validators into each part it creates.
    task->validators = FileValidators{entry.etag, entry.lastModified};
    task->setupRequests();
    // The parts are planned anew and may differ in number from the stored ones, so the smaller
    // count bounds both lists.
    const std::size_t restored = std::min(task->downloadRequests.size(), entry.requests.size());
    for (std::size_t index = 0; index < restored; ++index) {
        auto& part = *task->downloadRequests[index];
        const auto& record = entry.requests[index];
        part.progress.accept(record.progress);
        part.bytesWritten.accept(record.bytesWritten);
        part.bytesOnDisk.accept(record.bytesOnDisk);
        part.requestId = static_cast<net::TaskIdentifier>(record.requestId);
        part.subIndex = record.subChunkIndex;
        part.sessionType = record.sessionType();
    }
    // What the store holds: restoring writes nothing unless the download came back changed.
    task->m_savedEntry = entry;
    // Comes last, so the first status handled already finds the parts and the saved entry in
    // place.
    task->observeStatus();
    return task;
}

std::string DownloadTask::logPrefix() const {
    return "[" + fileName.value() + "] ";
}

void DownloadTask::log(std::string_view text) const {
    Debug::log(logPrefix() + std::string(text));
}

fs::path DownloadTask::destinationURL(const std::string& name) {
    fs::path destination = Paths::documents();
    for (const auto& component : downloadFolderComponents()) {
        destination /= component;
    }
    return destination / name;
}

// The relative counterpart of destinationURL, built from the same folder components: "A", "B" and
// the name "f.zip" give "/A/B/f.zip", and without components it is "/f.zip". The leading slash
// marks the path as starting at Documents and is stripped again by fileURL.
std::string DownloadTask::makeSavePath(const std::string& name) {
    std::string path;
    for (const auto& component : downloadFolderComponents()) {
        path += "/" + component;
    }
    return path + "/" + name;
}

fs::path DownloadTask::fileURL() const {
    return fileURL(Paths::documents(), savePath);
}

fs::path DownloadTask::fileURL(const fs::path& documents, std::string_view savePath) {
    while (savePath.starts_with('/')) {
        savePath.remove_prefix(1);
    }
    return documents / fs::path(savePath);
}

std::int64_t DownloadTask::writtenSum() const {
    // Works on one copy of the counts, so both ends of the range belong to the same vector.
    const auto values = bytesWritten.value();
    return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

// Throws away the current parts with their pieces and plans new ones from the chunk count and the
// content length. Whatever should survive, such as the values of a restored record, has to be put
// in afterwards.
void DownloadTask::setupRequests() {
    for (const auto& part : downloadRequests) {
        if (part->status.value() == DownloadRequestStatus::active) {
            // The status changes before the cancel, so the failure that the cancelled transfer may
            // report finds a part that is not active and is ignored by requestFailed.
            part->status.accept(DownloadRequestStatus::paused);
            Debug::log(part->logPrefix() + "Download paused.");
            if (part->request) {
                part->request->cancel();
            }
        }
    }
    for (const auto& part : downloadRequests) {
        part->progress.accept(0);
        part->bytesWritten.accept(0);
        part->deleteChunkFiles();
        part->subIndex = 0;
        // A detached part is also refused by requestFailed, so an answer arriving after the
        // replanning cannot fail the new parts.
        part->detach();
    }
    // On the first setup there are no parts yet, so restoring a download leaves an existing merge
    // work file alone.
    if (!downloadRequests.empty()) {
        deleteMergeWorkFile();
    }
    downloadRequests.clear();

    // The plan may settle on another number of parts than was asked for. It is written back so
    // that the chunk count matches the plan, and only when it differs, to avoid a needless
    // notification.
    const auto plan = planParts(chunks.value(), contentLength.value());
    if (plan.chunks != chunks.value()) {
        chunks.accept(plan.chunks);
    }
    // The task owns its parts and subscriptions, and these hold the callbacks. A strong pointer in
    // them would form a cycle and the task would never be freed.
    std::weak_ptr<DownloadTask> weak = weak_from_this();
    for (std::size_t k = 0; k < plan.ranges.size(); ++k) {
        DownloadRequest::Setup setup;
        setup.index = static_cast<int>(k);
        setup.url = url;
        setup.referer = referer;
        setup.userAgent = userAgent;
        setup.authData = authData;
        setup.fileName = fileName.value();
        setup.parentTaskId = id;
        setup.backgroundOnly = backgroundOnly;
        setup.range = plan.ranges[k];
        setup.sessionType =
            backgroundOnly ? DownloadRequestSessionType::background : DownloadRequestSessionType::foreground;
        auto part = std::make_shared<DownloadRequest>(std::move(setup));
        part->validators = validators;
        part->parentToken = creationToken;
        part->onPauseSettled = [weak] {
            if (auto task = weak.lock()) {
                task->partPauseSettled();
            }
        };
        // Asked when a part wants to go on after a session move: a pause, failure or cancel that
        // happened in the meantime answers no, and so does a task that no longer exists.
        part->mayRestartAfterMove = [weak] {
            auto task = weak.lock();
            return task && !task->m_cancelled && task->status.value() == DownloadStatus::active;
        };
        downloadRequests.push_back(std::move(part));
    }

    // Replacing the bag drops the subscriptions to the previous parts. It has to happen before the
    // new ones are added to it.
    m_tempDisposeBag = DisposeBag();
    std::vector<Observable<float>> progresses;
    std::vector<Observable<std::int64_t>> written;
    for (const auto& part : downloadRequests) {
        progresses.push_back(part->progress.asObservable());
        written.push_back(part->bytesWritten.asObservable());
    }
    // Delivers one vector holding the latest value of every part in part order, so index 2 is
    // always the third part.
    combineLatest(std::move(progresses))
        .subscribe([weak](const std::vector<float>& values) {
            if (auto task = weak.lock()) {
                task->progress.accept(values);
            }
        })
        .disposed(m_tempDisposeBag);
    combineLatest(std::move(written))
        .subscribe([weak](const std::vector<std::int64_t>& values) {
            if (auto task = weak.lock()) {
                task->bytesWritten.accept(values);
            }
        })
        .disposed(m_tempDisposeBag);
}

// Takes a snapshot of the task and its parts as plain values, which can be compared with the last
// saved record and handed to another queue.
DownloadEntry DownloadTask::makeEntry() const {
    DownloadEntry entry;
    entry.id = id;
    entry.url = url;
    entry.referer = referer;
    entry.userAgent = userAgent;
    entry.savePath = savePath;
    entry.filename = fileName.value();
    entry.chunks = chunks.value();
    entry.backgroundOnly = backgroundOnly;
    entry.setStatus(status.value());
    entry.contentLength = contentLength.value();
    entry.creationToken = creationToken;
    entry.etag = validators.etag;
    entry.lastModified = validators.lastModified;
    for (const auto& part : downloadRequests) {
        RequestEntry record;
        record.progress = part->progress.value();
        record.bytesWritten = part->bytesWritten.value();
        record.bytesOnDisk = part->bytesOnDisk.value();
        record.requestId = static_cast<std::int64_t>(part->requestId);
        record.subChunkIndex = part->subIndex;
        // While a part moves, its record names the session it leaves.
        record.setSessionType(part->transitioningSessionType.value_or(part->sessionType));
        entry.requests.push_back(record);
    }
    return entry;
}

// Returns the record only if it differs from the last one handed out and the download is not
// cancelled. The record counts as saved from that moment, so a caller that receives one must
// really write it.
std::optional<DownloadEntry> DownloadTask::entryToSave() {
    if (m_cancelled) {
        return std::nullopt;
    }
    DownloadEntry record = makeEntry();
    if (m_savedEntry && *m_savedEntry == record) {
        return std::nullopt;
    }
    m_savedEntry = record;
    return record;
}

void DownloadTask::save() {
    auto record = entryToSave();
    if (!record) {
        return;
    }
    auto store = DownloadTaskStore::shared();
    // The closure owns the record and does not touch the task, so the write neither sees later
    // changes nor needs the task to be alive.
    m_saveQueue->async([store, record = std::move(*record)] { store->save(record); });
}

void DownloadTask::observeStatus() {
    std::weak_ptr<DownloadTask> weak = weak_from_this();
    status
        .subscribe([weak](const DownloadStatus& value) {
            if (auto task = weak.lock()) {
                task->handleStatusChange(value);
            }
        })
        .disposed(m_disposeBag);
}

void DownloadTask::handleStatusChange(DownloadStatus value) {
    save();
    if (value == DownloadStatus::active) {
        // The bytes already present become the baseline. A download resumed at 50 MB that receives
        // 2 MB in its first second shows 2 MB/s, not 52.
        lastWrittenBytes = writtenSum();
        bytesPerSecond.accept(0);
        startSpeedTimer();
    } else {
        stopSpeedTimer();
    }
}

void DownloadTask::startSpeedTimer() {
    // Ends a timer that is still running, so becoming active twice in a row does not leave two of
    // them updating the speed.
    stopSpeedTimer();
    std::weak_ptr<DownloadTask> weak = weak_from_this();
    m_speedTimer = Timer::repeating(Queue::main(), std::chrono::seconds(1), [weak] {
        if (auto task = weak.lock()) {
            task->updateSpeed();
        }
    });
}

void DownloadTask::updateSpeed() {
    const std::int64_t sum = writtenSum();
    // The timer fires once a second, so the difference between two sums is the speed itself. The
    // sum drops when parts start over: from 5000 to 0 it reports 0 instead of -5000, and the next
    // tick counts from 0.
    bytesPerSecond.accept(std::max<std::int64_t>(sum - lastWrittenBytes, 0));
    lastWrittenBytes = sum;
}

void DownloadTask::stopSpeedTimer() {
    if (m_speedTimer) {
        m_speedTimer->cancel();
        m_speedTimer.reset();
    }
}

void DownloadTask::pauseActiveParts() {
    for (const auto& part : downloadRequests) {
        if (part->status.value() == DownloadRequestStatus::active) {
            part->pause(true);
        }
    }
}

void DownloadTask::pause() {
    if (!isReady) {
        return;
    }
    // The status changes before the parts are stopped, so the timer ends and a part in the middle
    // of a session move is told not to start again.
    status.accept(DownloadStatus::paused);
    log("Download paused.");
    // An answer still on its way must not start the parts of a paused download.
    if (connectRequest) {
        connectRequest->cancel();
        connectRequest.reset();
    }
    pauseActiveParts();
}

void DownloadTask::restart() {
    if (!isReady) {
        return;
    }
    // Checked before the steps below, since connecting again replaces the completed status.
    if (status.value() == DownloadStatus::completed) {
        m_replacesOwnFile = true;
    }
    for (const auto& part : downloadRequests) {
        part->pause(false);
    }
    deleteMergeWorkFile();
    // Length and validators are forgotten together, so the first answers are not compared with the
    // file downloaded before.
    contentLength.accept(std::nullopt);
    // Takes the count from the settings again, which together with the next line undoes an earlier
    // fall-back to a single background part.
    chunks.accept(static_cast<int>(Settings::shared().integer(SettingsKey::chunkNumber)));
    backgroundOnly = false;
    validators = FileValidators{};
    connectNow();
}

// Sorts the ways a finished transfer can end. Only a completed part can complete the download; a
// continued or ignored one leaves the status as it is.
void DownloadTask::requestCompleted(DownloadRequest& part, const fs::path& location) {
    switch (part.didFinishDownloading(location)) {
    case DownloadRequest::FinishOutcome::completed:
        // One finished part proves that the server has settled on a version, so the count of file
        // changes begins again.
        m_changesInARow = 0;
        // With four parts, the first three to finish change nothing here, and the fourth triggers
        // the merge.
        if (std::all_of(downloadRequests.begin(), downloadRequests.end(),
                        [](const auto& each) { return each->status.value() == DownloadRequestStatus::completed; })) {
            allPartsCompleted(part);
        }
        break;
    case DownloadRequest::FinishOutcome::tooLong:
        partFailed(part, "received more bytes than the part's range holds", std::nullopt);
        break;
    case DownloadRequest::FinishOutcome::noProgress:
        partFailed(part, "the server ended the transfer without sending the part's bytes", std::nullopt);
        break;
    case DownloadRequest::FinishOutcome::moveFailed:
        partFailed(part, "Move file failed.", std::nullopt);
        break;
    case DownloadRequest::FinishOutcome::continued:
    case DownloadRequest::FinishOutcome::ignored:
        break;
    }
}

void DownloadTask::allPartsCompleted(const DownloadRequest& lastPart) {
    // An unknown length is reported as 0.
    DownloadAnalytics::downloadCompleted(lastPart.url, contentLength.value().value_or(0));
    finalize();
}

void DownloadTask::requestFailed(DownloadRequest& part, const std::string& message, std::optional<int> statusCode) {
    // A part that was paused (by a fall-back, a pause or a session move) or replanned has
    // no say any more: its late answer would fail a download that goes on.
    if (m_cancelled || part.isDetached() || part.status.value() != DownloadRequestStatus::active) {
        Debug::log(part.logPrefix() + "Ignored a failure of a part that is not running: " + message);
        return;
    }
    partFailed(part, message, statusCode);
}

void DownloadTask::partFailed(DownloadRequest& part, const std::string& message, std::optional<int> statusCode) {
    DownloadAnalytics::downloadFailed(part.url);
    part.didFail(message);
    status.accept(DownloadStatus::fail);
    pauseActiveParts();
    // Forbidden, Too Many Requests and Service Unavailable can be a server's reply to several
    // connections at once, so a download in parts is tried again with one. A single-part download
    // stays failed, which keeps this from repeating without end.
    if (statusCode && (*statusCode == 403 || *statusCode == 429 || *statusCode == 503) && chunks.value() >= 2) {
        fallBackToSinglePart();
    }
}

// Sets the plan's inputs before connecting. The chunk count of 1 also prevents partFailed from
// coming here a second time.
void DownloadTask::fallBackToSinglePart() {
    contentLength.accept(std::nullopt);
    chunks.accept(1);
    backgroundOnly = true;
    connect();
}

// Looks for proof that the server's file is no longer the one the stored pieces belong to. Missing
// headers prove nothing.
bool DownloadTask::provesChangedFile(const net::URLSessionDownloadTask& transfer,
                                     const net::HTTPURLResponse& response) const {
    const auto answered = FileValidators::of(response);
    if (validators.changedIn(answered)) {
        return true;
    }
    // A 200 to "If-Range" says the stored version is gone, unless the answer names that
    // very version (a server that merely ignores ranges).
    if (response.statusCode == 200 && transfer.originalRequest().header("If-Range") &&
        (answered.empty() || answered != validators)) {
        return true;
    }
    const auto range = response.contentRange();
    const auto length = contentLength.value();
    // An answer of "bytes 0-99/1000" for a download stored with 1200 bytes proves a change. If
    // either total is unknown, there is nothing to compare.
    return response.statusCode == 206 && range && range->total && length && *range->total != *length;
}

void DownloadTask::replanAfterFileChange() {
    // Pieces of two versions must never be joined: every part starts over, and the
    // handshake learns the new version.
    log("File changed on server. Reinitializing.");
    // Counts before comparing: the first three changes in a row lead to a new plan, and the fourth
    // fails the download.
    if (++m_changesInARow > MOST_FILE_CHANGES_IN_A_ROW) {
        // A server whose handshake and ranges keep telling of different files would have
        // the download start over for ever.
        m_changesInARow = 0;
        for (const auto& part : downloadRequests) {
            part->pause(false);
        }
        log("Download failed: the server keeps answering with another version of the file.");
        status.accept(DownloadStatus::fail);
        return;
    }
    // The order matters: pausing stops the transfers and a pending handshake, the setup then
    // deletes the old pieces, and only after that may a new handshake start.
    pause();
    setupRequests();
    connect();
}

// Judges the headers of a part's answer before its body is used. The tests go from the most
// serious finding to the mildest, and each one that applies ends the method.
void DownloadTask::partResponseReceived(DownloadRequest& part, net::URLSessionDownloadTask& transfer,
                                        const net::HTTPURLResponse& response) {
    if (m_cancelled || part.status.value() != DownloadRequestStatus::active || response.statusCode < 200 ||
        response.statusCode > 299) {
        return;
    }
    // Tested before the range, because a changed file can answer with exactly the requested range
    // and its bytes would be joined to the old ones.
    if (provesChangedFile(transfer, response)) {
        replanAfterFileChange();
        return;
    }
    if (transfer.answersRequestedRange()) {
        return;
    }
    // A single part without a start byte stands for the entire file, so a full body is usable for
    // it. For a part of several, the same body would hold the wrong bytes.
    const bool singleWholeFile = downloadRequests.size() == 1 && !part.startByte;
    if (singleWholeFile && response.statusCode == 200) {
        log("Server sent the whole file again.");
        part.acceptWholeBody();
        return;
    }
    if (!singleWholeFile) {
        log("Server does not serve the requested range. Fallback to single chunk.");
        // This part is paused on its own first, because pauseActiveParts would pause it with the
        // other argument.
        part.pause(false);
        pauseActiveParts();
        fallBackToSinglePart();
        return;
    }
    // What remains is a single whole-file part with a success code other than 200, such as a 206
    // for the wrong range. Without a status code passed on, the failure starts no fall-back.
    transfer.cancel();
    requestFailed(part, "the server answered with another range than requested", std::nullopt);
}

void DownloadTask::partTransferFailed(DownloadRequest& part, const net::URLError& error) {
    if (m_cancelled || part.status.value() != DownloadRequestStatus::active) {
        return;
    }
    // The bytes received so far are handed to the part before the failure is processed, so a later
    // attempt can build on them.
    if (error.resumeData) {
        part.keepReceivedBytes(*error.resumeData);
    }
    requestFailed(part, error.localizedDescription, std::nullopt);
}

void DownloadTask::whenPausesSettled(std::function<void()> continuation) {
    whenNoPartIsPausing(std::move(continuation));
}

// Derives the download's status from its parts, with failure ahead of pause: parts that are
// failed, paused and active make the download fail. Active requires every part to be active, and
// any other mix leaves the status unchanged.
void DownloadTask::updateStatusFromRequests() {
    const auto any = [this](DownloadRequestStatus wanted) {
        return std::any_of(downloadRequests.begin(), downloadRequests.end(),
                           [wanted](const auto& part) { return part->status.value() == wanted; });
    };
    if (any(DownloadRequestStatus::fail)) {
        pauseActiveParts();
        status.accept(DownloadStatus::fail);
    } else if (any(DownloadRequestStatus::paused)) {
        pauseActiveParts();
        status.accept(DownloadStatus::paused);
    } else if (std::all_of(downloadRequests.begin(), downloadRequests.end(),
                           [](const auto& part) { return part->status.value() == DownloadRequestStatus::active; })) {
        status.accept(DownloadStatus::active);
    }
}

void DownloadTask::changeUrl(const std::string& newUrl) {
    const auto current = status.value();
    // These states refuse a new URL: the file is done or being merged, or a handshake with the
    // current URL is under way.
    if (current == DownloadStatus::completed || current == DownloadStatus::connecting ||
        current == DownloadStatus::finishing) {
        return;
    }
    if (current == DownloadStatus::active) {
        pause();
    }
    url = newUrl;
    // Existing parts carry their own copy of the URL from when they were set up, so changing only
    // the task's would leave them on the old one.
    for (const auto& part : downloadRequests) {
        part->url = newUrl;
    }
    connect();
}

void DownloadTask::cancel(RecordRemoval removal) {
    stopForCancel(removal, [](DownloadRequest& part) {
        part.pause(false);
        part.detach();
    });
    deleteMergeWorkFile();
}

// Stops the download like cancel, but returns what is needed to delete its files instead of
// deleting them. The result holds values only, so the removal can run later and without the task.
DownloadTask::Leftovers DownloadTask::cancelLeavingFiles() {
    Leftovers left{.pieces = {}, .savePath = savePath, .id = id, .creationToken = creationToken};
    left.pieces.reserve(downloadRequests.size());
    stopForCancel(RecordRemoval::byCaller,
                  [&left](DownloadRequest& part) { left.pieces.push_back(part.detachLeavingPieces()); });
    // The flag is shared with a running merge, which cannot be reached through the parts.
    if (m_mergeCancelled) {
        m_mergeCancelled->store(true);
    }
    return left;
}

void DownloadTask::Leftovers::remove(const fs::path& caches, const fs::path& documents) const {
    for (const auto& each : pieces) {
        each.remove(caches);
    }
    // The work file is located by destination and creation token, so two downloads with the same
    // destination are still told apart.
    removeQuietly(mergeWorkFile(fileURL(documents, savePath), creationToken));
}

void DownloadTask::stopForCancel(RecordRemoval removal, const std::function<void(DownloadRequest&)>& stopPart) {
    // Set before anything is stopped, so a status change caused by stopping a part can no longer
    // produce a record to save.
    m_cancelled = true;
    // Dropping both bags cuts the task off from its own status and from its parts before these are
    // stopped.
    m_disposeBag = DisposeBag();
    m_tempDisposeBag = DisposeBag();
    if (removal == RecordRemoval::queued) {
        auto store = DownloadTaskStore::shared();
        // After every save already queued, so that no save brings the record back.
        m_saveQueue->async([store, taskId = id, token = creationToken] { store->deleteEntry(taskId, token); });
    }
    for (const auto& part : downloadRequests) {
        stopPart(*part);
    }
    if (connectRequest) {
        connectRequest->cancel();
        connectRequest.reset();
    }
    // Work waiting for the pauses to settle is discarded; otherwise it could go on with a download
    // that has been cancelled.
    m_afterPauses.clear();
    stopSpeedTimer();
}

} // namespace vorn
