/*
 * Runs one part of a download from request to finished range, keeping the received bytes in
 * numbered piece files. A start counts the pieces and asks for the bytes after them; the
 * transfer's end, a pause or a transport error stores the body through storePiece, and a short
 * body starts the next request. The piece counter, the byte count on disk and the status are
 * shared by all these steps, and callbacks that find the part no longer active change nothing. A
 * generation number and a detached flag keep late pause answers from storing bytes for a range
 * that was given up.
 */
#include "core/downloads/DownloadRequest.h"

#include "core/downloads/DownloadManager.h"
#include "core/downloads/TransferLeftovers.h"
#include "core/foundation/Debug.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t PIECE_APPEND_BLOCK_BYTES = std::size_t{1} << 20;

} // namespace

DownloadRequest::DownloadRequest(Setup setup)
    : index(setup.index), url(std::move(setup.url)), referer(std::move(setup.referer)),
      userAgent(std::move(setup.userAgent)), fileName(std::move(setup.fileName)), startByte(setup.range.startByte),
      endByte(setup.range.endByte), totalBytesExpected(setup.range.totalBytesExpected),
      parentTaskId(setup.parentTaskId), backgroundOnly(setup.backgroundOnly), authData(std::move(setup.authData)),
      sessionType(setup.sessionType) {}

std::string DownloadRequest::logPrefix() const {
    return "[" + fileName + "][" + std::to_string(index) + "] ";
}

void DownloadRequest::log(std::string_view text) const {
    Debug::log(logPrefix() + std::string(text));
}

// Task 7, part 2, piece 0 gives "7.2.0". Storing and deleting both build names here, so they
// agree.
fs::path DownloadRequest::Pieces::path(const fs::path& caches, std::int64_t k) const {
    return caches / (std::to_string(taskId) + "." + std::to_string(index) + "." + std::to_string(k));
}

void DownloadRequest::Pieces::remove(const fs::path& caches) const {
    for (std::int64_t k = 0; k <= counter; ++k) {
        removeQuietly(path(caches, k));
    }
    // Pieces past the counter (stored after the record was last written) go too, so
    // that a later plan of this part never mistakes them for its own.
    std::error_code error;
    // Ends at the first missing number, so pieces behind a gap are not reached.
    for (std::int64_t k = counter + 1; fs::exists(path(caches, k), error); ++k) {
        removeQuietly(path(caches, k));
    }
}

fs::path DownloadRequest::piecePath(std::int64_t k) const {
    return Pieces{.taskId = parentTaskId, .index = index, .counter = subIndex}.path(Paths::caches(), k);
}

// The order is the byte order of the range, so the files can be joined as listed. It relies on
// subIndex naming the last piece there is.
std::vector<fs::path> DownloadRequest::piecePaths() const {
    std::vector<fs::path> paths;
    for (std::int64_t k = 0; k <= subIndex; ++k) {
        paths.push_back(piecePath(k));
    }
    return paths;
}

// With a counter of 2 and non-empty pieces 2 and 3, the counter ends at 4. An empty or missing
// piece stops the walk, as the next transfer can fill that slot.
bool DownloadRequest::adoptPiecesPastCounter() {
    if (m_growsPiece) {
        return false; // the piece at the counter is this run's own, still growing
    }
    const std::int64_t before = subIndex;
    const auto holdsBytes = [](const fs::path& piece) {
        std::error_code error;
        // On an error file_size returns the largest value of its type, which passes the > 0 test;
        // the error check is what rejects it.
        return fs::is_regular_file(piece, error) && fs::file_size(piece, error) > 0 && !error;
    };
    while (holdsBytes(piecePath(subIndex))) {
        ++subIndex;
    }
    return subIndex != before;
}

void DownloadRequest::start(bool skipDiskCheck) {
    status.accept(DownloadRequestStatus::active);
    // The piece the transfer fills must not hold bytes already: the body would replace them.
    const bool adopted = adoptPiecesPastCounter();
    log("Starting download with destination: " + piecePath(subIndex).string());
    // A caller that has just counted may skip the count, but a moved counter brings in pieces that
    // count did not cover.
    if (!skipDiskCheck || adopted) {
        updateBytesOnDisk();
    }
    const std::int64_t onDisk = bytesOnDisk.value();
    // didFinishDownloading compares against this to tell whether the transfer brought anything
    // new.
    m_bytesAtStart = onDisk;
    // The permission to take a whole body holds for one transfer, so each start withdraws it.
    m_acceptsWholeBody = false;

    net::URLRequest transfer;
    transfer.url = url;
    auto manager = DownloadManager::shared();
    transfer.timeout = manager->requestTimeout();
    if (const auto rangeValue = rangeHeaderValue(range(), onDisk)) {
        transfer.headers.emplace_back("Range", *rangeValue);
        log("Range set to " + rangeValue->substr(std::string_view("bytes=").size()));
        // With no bytes held there is nothing a changed file could be wrongly joined to, so the
        // validator is sent only when continuing.
        if (const auto ifRange = validators.ifRangeValue(); ifRange && onDisk > 0) {
            transfer.headers.emplace_back("If-Range", *ifRange);
        }
        if (totalBytesExpected) {
            // A server may answer with a longer range than asked: only the part's bytes are kept.
            transfer.rangeBytes = *totalBytesExpected - onDisk;
        }
    }
    if (referer) {
        transfer.headers.emplace_back("Referer", *referer);
    }
    if (userAgent) {
        transfer.headers.emplace_back("User-Agent", *userAgent);
    }
    if (authData) {
        // Only the scheme is put in front, so authData must already be in its encoded form.
        transfer.headers.emplace_back("Authorization", "Basic " + *authData);
    }
    transfer.transferNote = TransferLeftovers::noteFor(*this);
    if (Settings::shared().boolean(SettingsKey::downloadOverWifi)) {
        transfer.allowsCellularAccess = false;
        log("Set to wifi only");
    }

    const auto& session = sessionType == DownloadRequestSessionType::foreground ? manager->foregroundDownloadSession()
                                                                                : manager->backgroundDownloadSession();
    request = session->downloadTask(std::move(transfer));
    // Recorded before the task is resumed, so the identifier is in place when its first callback
    // is matched to the part.
    requestId = request->taskIdentifier();
    request->resume();
}

// The count is made here once, which is why the start below skips it. An expected size of 0 does
// not count as complete and still leads to a transfer.
bool DownloadRequest::startUnlessComplete() {
    adoptPiecesPastCounter();
    updateBytesOnDisk();
    const std::int64_t onDisk = bytesOnDisk.value();
    if (totalBytesExpected && *totalBytesExpected > 0 && onDisk == *totalBytesExpected) {
        // The merge takes the pieces 0 … subIndex: the counter names the last piece there is.
        if (subIndex > 0 && !fs::exists(piecePath(subIndex))) {
            // After a pause the counter points at the next, still missing piece: with pieces 0 and
            // 1 stored it is 2 and goes back to 1.
            --subIndex;
        }
        log("Download completed.");
        // The counts are set before the status, so whoever reacts to the completed status reads
        // final values.
        bytesWritten.accept(onDisk);
        progress.accept(1);
        status.accept(DownloadRequestStatus::completed);
        return true;
    }
    if (totalBytesExpected && onDisk > *totalBytesExpected) {
        // More than the range holds: the pieces cannot be trusted.
        reset();
    }
    start(true);
    return false;
}

// The completion is used only when an active part is paused resumably; the other paths ignore it.
void DownloadRequest::pause(bool resumable, std::function<void()> completion) {
    if (status.value() == DownloadRequestStatus::active) {
        // Set before the transfer is cancelled: didFinishDownloading, didFail and didWrite then
        // ignore whatever it still reports.
        status.accept(DownloadRequestStatus::paused);
        log("Download paused.");
        if (resumable) {
            // The answer may come after the counter has changed, so the piece number and the
            // generation are taken now and compared or used then.
            const std::int64_t k = subIndex;
            if (!request) {
                // Nothing to stop; a session move must still go on.
                if (completion) {
                    completion();
                }
                return;
            }
            isPausing.set(true);
            // A pending cancellation must not keep the part alive; its completion still runs if
            // the part is gone.
            std::weak_ptr<DownloadRequest> weak = weak_from_this();
            const auto generation = m_generation;
            request->cancelByProducingResumeData(
                [weak, k, generation, completion = std::move(completion)](std::optional<net::ResumeData> data) {
                    keepPartialChunk(std::move(data), weak, k, generation, completion);
                });
            return;
        }
        if (request) {
            request->cancel();
        }
        reset();
        return;
    }
    if (!resumable) {
        reset();
    }
}

// Returns false when the bytes could not be kept; the callers decide what becomes of the source
// file. Outside a growing piece, a file already at `k` is replaced, not extended.
bool DownloadRequest::storePiece(const fs::path& from, std::int64_t k) {
    const auto piece = piecePath(k);
    if (m_growsPiece && k == subIndex) {
        // Earlier short answers of this run are in the piece: the body continues it. A
        // failed append leaves the piece as it was and the body where it is.
        std::int64_t appended = 0;
        return appendFileContents(from, PIECE_APPEND_BLOCK_BYTES, piece, appended, {}, 0).has_value();
    }
    removeQuietly(piece);
    std::error_code error;
    fs::rename(from, piece, error);
    return !error;
}

void DownloadRequest::keepPartialChunk(std::optional<net::ResumeData> resumeData, std::weak_ptr<DownloadRequest> weak,
                                       std::int64_t k, std::uint64_t generation, std::function<void()> completion) {
    auto part = weak.lock();
    const auto path = resumeData ? net::resumeDataTemporaryFilePath(*resumeData) : std::nullopt;
    // Both conditions are needed: a reset raises the generation but leaves the part attached,
    // while a detached part may take no more bytes at all.
    const bool current = part && !part->m_detached && part->m_generation == generation;
    if (path && current) {
        if (part->storePiece(*path, k)) {
            part->log("Moved partial chunk from " + path->string() + " to " + part->piecePath(k).string());
            part->updateBytesOnDisk();
            // Progress reports lag behind the bytes: the piece holds all that arrived.
            part->showHeld(part->bytesOnDisk.value());
            // The next transfer gets a file of its own. Ending the growth here also lets the next
            // start look for pieces past the counter again.
            part->subIndex = k + 1;
            part->m_growsPiece = false;
        } else {
            part->log("Could not store partial downloaded data");
            removeQuietly(*path);
        }
    } else if (path) {
        // The part was reset or replanned meanwhile: these bytes belong to no range now.
        removeQuietly(*path);
    } else if (part) {
        part->log("Could not get partial downloaded data");
        if (part->m_acceptsWholeBody) {
            // Progress had been counting the new body from 0; it goes back to what the pieces
            // hold.
            part->showHeld(part->bytesOnDisk.value());
        }
    }
    // Runs whether or not bytes were stored, and while isPausing is still true. The flag is
    // cleared afterwards, before onPauseSettled is called.
    if (completion) {
        completion();
    }
    if (part) {
        part->isPausing.set(false);
        if (part->onPauseSettled) {
            part->onPauseSettled();
        }
    }
}

// Without an expected size no body can be short or too long, so whatever arrived completes the
// part.
DownloadRequest::FinishOutcome DownloadRequest::didFinishDownloading(const fs::path& location) {
    if (status.value() != DownloadRequestStatus::active) {
        return FinishOutcome::ignored;
    }
    if (m_acceptsWholeBody) {
        // The body is the file from its first byte: it replaces every piece.
        deleteChunkFiles();
        subIndex = 0;
        m_growsPiece = false;
    }
    if (!storePiece(location, subIndex)) {
        log("Move file failed.");
        status.accept(DownloadRequestStatus::fail);
        return FinishOutcome::moveFailed;
    }
    log("Moved partial chunk from " + location.string() + " to " + piecePath(subIndex).string());
    updateBytesOnDisk();
    const std::int64_t onDisk = bytesOnDisk.value();
    if (totalBytesExpected && onDisk < *totalBytesExpected) {
        // Asking again after an answer that added nothing could repeat forever, so the part stops
        // here and reports it. The status stays active.
        if (onDisk <= m_bytesAtStart) {
            return FinishOutcome::noProgress;
        }
        // A body that ended early: keep it and ask for the rest, whose body continues the
        // same piece (a server that caps every answer would otherwise leave a piece each).
        log("Download incomplete, continuing.");
        // Must precede start, which would otherwise find bytes in the current piece and move the
        // counter past it. For a 1000-byte range and answers capped at 400, one piece grows to
        // 400, 800 and 1000.
        m_growsPiece = true;
        start(true);
        return FinishOutcome::continued;
    }
    if (totalBytesExpected && onDisk > *totalBytesExpected) {
        reset();
        return FinishOutcome::tooLong;
    }
    log("Download completed.");
    m_growsPiece = false;
    progress.accept(1);
    bytesWritten.accept(onDisk);
    status.accept(DownloadRequestStatus::completed);
    return FinishOutcome::completed;
}

// A transfer cancelled by a pause can end with an error too; the part is no longer active by then,
// so it is not marked failed.
void DownloadRequest::didFail(const std::string& message) {
    if (status.value() != DownloadRequestStatus::active) {
        return;
    }
    log("Download failed with error: " + message);
    if (m_acceptsWholeBody) {
        showHeld(bytesOnDisk.value()); // the pieces, not the body that did not arrive
    }
    status.accept(DownloadRequestStatus::fail);
}

void DownloadRequest::didWrite(std::int64_t totalBytesWritten) {
    if (status.value() != DownloadRequestStatus::active) {
        return;
    }
    // The argument is the running total of this body, not an increment, and bytesOnDisk stands
    // still meanwhile: 100 held and 50 written show 150. A whole body replaces the pieces, so they
    // are left out.
    showHeld((m_acceptsWholeBody ? 0 : bytesOnDisk.value()) + totalBytesWritten);
}

void DownloadRequest::showHeld(std::int64_t written) {
    bytesWritten.accept(written);
    // An expected size of 0 would divide by zero, so it is shown like an unknown one.
    if (totalBytesExpected && *totalBytesExpected >= 1) {
        const float value = static_cast<float>(written) / static_cast<float>(*totalBytesExpected);
        progress.accept(value);
        log("Download progress: " + formatProgress(value));
    } else {
        progress.accept(0);
        log("Download progress: ??");
    }
}

void DownloadRequest::updateBytesOnDisk() {
    std::int64_t total = 0;
    for (std::int64_t k = 0; k <= subIndex; ++k) {
        total += fileSizeInBytes(piecePath(k));
    }
    bytesOnDisk.accept(total);
}

void DownloadRequest::deleteChunkFiles() {
    Pieces{.taskId = parentTaskId, .index = index, .counter = subIndex}.remove(Paths::caches());
    bytesOnDisk.accept(0);
}

// Without a mayRestartAfterMove callback the answer counts as yes. The move is marked as over even
// when the part stays paused.
void DownloadRequest::restartAfterSessionSwitch() {
    if (m_detached) {
        return;
    }
    if (status.value() == DownloadRequestStatus::paused && (!mayRestartAfterMove || mayRestartAfterMove())) {
        start(true);
    }
    transitioningSessionType.reset();
}

bool DownloadRequest::adoptTransferLeftover(const fs::path& bodyFile, std::int64_t firstByte) {
    adoptPiecesPastCounter();
    updateBytesOnDisk();
    const std::int64_t onDisk = bytesOnDisk.value();
    // A part starting at byte 334 with 100 bytes held takes only a body that begins at byte 434;
    // any other offset would leave a gap or an overlap.
    if (firstByte != startByte.value_or(0) + onDisk) {
        return false;
    }
    std::error_code error;
    // A failed size query gives -1 after the cast and is refused together with an empty file.
    auto size = static_cast<std::int64_t>(fs::file_size(bodyFile, error));
    if (error || size <= 0) {
        return false;
    }
    if (totalBytesExpected) {
        const std::int64_t lacking = *totalBytesExpected - onDisk;
        if (lacking <= 0) {
            return false;
        }
        if (size > lacking) {
            // Cuts the body file itself, before it is stored: with 233 bytes lacking, a 300-byte
            // body loses its last 67.
            fs::resize_file(bodyFile, static_cast<std::uintmax_t>(lacking), error);
            if (error) {
                return false;
            }
            size = lacking;
        }
    }
    if (!storePiece(bodyFile, subIndex)) {
        return false;
    }
    log("Kept " + std::to_string(size) + " bytes that a stopped run had received as " + piecePath(subIndex).string());
    // This body is a finished piece, so the next transfer must fill a new one. If the range is now
    // full, startUnlessComplete steps the counter back.
    ++subIndex;
    updateBytesOnDisk();
    showHeld(bytesOnDisk.value());
    return true;
}

// Has to run before didFail, which ends the active status this needs. The status is left as it is.
void DownloadRequest::keepReceivedBytes(const net::ResumeData& resumeData) {
    if (status.value() != DownloadRequestStatus::active) {
        return;
    }
    const auto path = net::resumeDataTemporaryFilePath(resumeData);
    if (!path) {
        log("Could not get partial downloaded data");
        return;
    }
    if (!storePiece(*path, subIndex)) {
        log("Could not store partial downloaded data");
        removeQuietly(*path);
        return;
    }
    log("Moved partial chunk from " + path->string() + " to " + piecePath(subIndex).string());
    updateBytesOnDisk();
    // Moved on so that a retry writes to a new piece instead of replacing these bytes.
    ++subIndex;
    m_growsPiece = false;
}

// Call it after start, which clears the flag.
void DownloadRequest::acceptWholeBody() {
    // The pieces stay until the whole body is in: a connection lost on the way would
    // otherwise take both.
    m_bytesAtStart = 0;
    m_acceptsWholeBody = true;
    ++m_generation;
}

// Does not stop a running transfer; callers cancel it first where one exists. A paused, failed or
// active status is kept.
void DownloadRequest::reset() {
    progress.accept(0);
    bytesWritten.accept(0);
    // Comes before the counter is cleared, because the deletion takes its range from it.
    deleteChunkFiles();
    subIndex = 0;
    m_growsPiece = false;
    ++m_generation;
    // A reset part holds nothing: it must be fetched again even if it had completed.
    if (status.value() == DownloadRequestStatus::completed) {
        status.accept(DownloadRequestStatus::new_);
    }
}

void DownloadRequest::resetForRefetch() {
    reset();
    status.accept(DownloadRequestStatus::new_);
}

// Leaves the transfer and the pieces alone; it only makes a pending pause answer drop its bytes
// and a session move end without a restart.
void DownloadRequest::detach() {
    m_detached = true;
    ++m_generation;
}

DownloadRequest::Pieces DownloadRequest::detachLeavingPieces() {
    if (status.value() == DownloadRequestStatus::active) {
        // Paused first, so that the cancellation below is not taken for a failure.
        status.accept(DownloadRequestStatus::paused);
        if (request) {
            request->cancel();
        }
    }
    detach();
    // A plain value that stays usable after the part itself is gone.
    return Pieces{.taskId = parentTaskId, .index = index, .counter = subIndex};
}

} // namespace vorn
