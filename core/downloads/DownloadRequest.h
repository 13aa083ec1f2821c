#pragma once

#include "core/downloads/DownloadPlan.h"
#include "core/downloads/DownloadStatus.h"
#include "core/downloads/Handshake.h"
#include "core/foundation/AtomicVar.h"
#include "core/foundation/Relay.h"
#include "core/net/URLSession.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// One part of a download: one byte range of the file, fetched by download transfers
/// of the foreground or background session. What it has received is kept as numbered
/// piece files "<taskId>.<index>.<piece>" in Caches: a pause turns the bytes received
/// so far into a piece, and the transfer that ends the range becomes the last piece. An
/// answer that ends short of the range grows the current piece: the next body is appended.
/// A paused part resumes with a "Range" request that starts after its pieces.
///
/// Lives on the main queue, like all engine state; the sessions deliver there. Only
/// `isPausing` may be read from elsewhere.
class DownloadRequest : public std::enable_shared_from_this<DownloadRequest> {
public:
    struct Setup {
        int index = 0;
        std::string url;
        std::optional<std::string> referer;
        std::optional<std::string> userAgent;
        std::optional<std::string> authData;
        std::string fileName;
        std::int64_t parentTaskId = 0;
        bool backgroundOnly = false;
        PartRange range;
        DownloadRequestSessionType sessionType = DownloadRequestSessionType::foreground;
    };
    explicit DownloadRequest(Setup setup);
    DownloadRequest(const DownloadRequest&) = delete;
    DownloadRequest& operator=(const DownloadRequest&) = delete;

    /// bytesWritten ÷ totalBytesExpected; 1 once completed; 0 without an expected count.
    Relay<float> progress{0};
    Relay<DownloadRequestStatus> status{DownloadRequestStatus::new_};
    /// Bytes the part holds: its pieces plus what the running transfer received.
    Relay<std::int64_t> bytesWritten{0};
    /// The sizes of its existing pieces, added up.
    Relay<std::int64_t> bytesOnDisk{0};

    const int index;
    /// Pieces 0 … subIndex − 1 hold earlier transfers; piece subIndex is the one the
    /// running or next transfer fills.
    std::int64_t subIndex = 0;
    std::string url;
    std::optional<std::string> referer;
    std::optional<std::string> userAgent;
    std::string fileName;
    std::optional<std::int64_t> startByte;
    std::optional<std::int64_t> endByte;
    std::optional<std::int64_t> totalBytesExpected;
    const std::int64_t parentTaskId;
    /// The creation token of its download: with the id, it names the download in the note
    /// beside each transfer's body file.
    std::string parentToken;
    /// The transfer started last, and its identifier in its session (0 before the first).
    std::shared_ptr<net::URLSessionDownloadTask> request;
    net::TaskIdentifier requestId = 0;
    /// True while a cancellation that keeps the received bytes is in flight.
    AtomicVar<bool> isPausing{false};
    bool backgroundOnly = false;
    std::optional<std::string> authData;
    DownloadRequestSessionType sessionType;
    /// While the part moves between sessions: the session it leaves.
    std::optional<DownloadRequestSessionType> transitioningSessionType;
    /// The version of the file its pieces hold: a request that continues after them
    /// sends it as "If-Range", so that a changed file is never joined onto them.
    FileValidators validators;

    /// How a finished transfer ended for the part.
    enum class FinishOutcome {
        ignored,    // the part was not active
        completed,  // the part holds its whole range
        continued,  // the body ended short of the range: it was kept and the rest is asked for
        tooLong,    // more bytes than the range holds: the part was reset
        noProgress, // the body brought nothing new
        moveFailed, // the file could not be kept; the part failed
    };

    /// Stops the running transfer. Resumable: the received bytes become a piece, then
    /// `completion` runs (also at once when the part is active without a transfer).
    /// Not resumable: the transfer is cancelled and the part reset (pieces deleted).
    void pause(bool resumable, std::function<void()> completion = {});
    /// The transfer's body is complete in `location`; it becomes piece subIndex.
    FinishOutcome didFinishDownloading(const std::filesystem::path& location);
    /// The part failed with `message`; only while active.
    void didFail(const std::string& message);
    /// Progress of the running transfer: the body bytes it has written so far.
    void didWrite(std::int64_t totalBytesWritten);
    /// Recounts the pieces 0 … subIndex.
    void updateBytesOnDisk();
    /// Starts a transfer for the rest of the range (recounting the pieces first unless
    /// `skipDiskCheck`).
    void start(bool skipDiskCheck);
    /// Deletes the pieces 0 … subIndex and any stored past it; subIndex is left to the caller.
    void deleteChunkFiles();
    /// The completion of a session move: starts the part on its new session.
    void restartAfterSessionSwitch();

    /// Starts the part unless its pieces already hold its whole range, in which case it
    /// is marked completed without a transfer. True when it was found complete.
    bool startUnlessComplete();
    /// A pause may have stored pieces after the download's record was last written, and
    /// the program may have stopped before the next save: the restored counter then names
    /// a piece that holds bytes. Moves the counter past such pieces; true when it moved.
    bool adoptPiecesPastCounter();
    /// The body file of a transfer that a stopped process left, whose first byte lies at
    /// `firstByte` of the file: when that is exactly where the part's pieces end, it becomes
    /// the part's next piece (cut to what the range still lacks). True when it was taken.
    bool adoptTransferLeftover(const std::filesystem::path& bodyFile, std::int64_t firstByte);
    /// A transfer that ended with a transport error left these bytes: they become a piece.
    void keepReceivedBytes(const net::ResumeData& resumeData);
    /// The running transfer brings the whole file again (a 200 to a ranged request of a
    /// single part): once it has all arrived, the old pieces go and it becomes piece 0.
    void acceptWholeBody();
    /// True when the running transfer was allowed to bring the whole file.
    [[nodiscard]] bool acceptsWholeBody() const { return m_acceptsWholeBody; }
    /// Forgets everything received: progress and counts 0, pieces deleted, status new.
    void resetForRefetch();
    /// The part no longer belongs to a download (replanned or cancelled): late answers
    /// of its transfers are dropped.
    void detach();
    [[nodiscard]] bool isDetached() const { return m_detached; }

    /// Where the pieces of a part lie, so that they can be deleted away from the part.
    struct Pieces {
        std::int64_t taskId = 0;
        int index = 0;
        /// The part's piece counter: pieces 0 … counter, and any stored past it.
        std::int64_t counter = 0;

        [[nodiscard]] std::filesystem::path path(const std::filesystem::path& caches, std::int64_t k) const;
        /// Deletes them from `caches`.
        void remove(const std::filesystem::path& caches) const;
    };
    /// Stops the running transfer and detaches the part, leaving its pieces for the
    /// caller to delete (a removal that deletes those of many downloads in one step).
    [[nodiscard]] Pieces detachLeavingPieces();

    /// Piece `k` of this part, in Caches.
    [[nodiscard]] std::filesystem::path piecePath(std::int64_t k) const;
    /// Pieces 0 … subIndex, in order.
    [[nodiscard]] std::vector<std::filesystem::path> piecePaths() const;
    /// The part's byte range.
    [[nodiscard]] PartRange range() const { return PartRange{startByte, endByte, totalBytesExpected}; }

    /// Called after a pending pause has stored its piece and cleared `isPausing`.
    std::function<void()> onPauseSettled;
    /// Asked before a session move starts the part again; false keeps it paused
    /// (the download was paused meanwhile).
    std::function<bool()> mayRestartAfterMove;

    /// "[fileName][index] ".
    [[nodiscard]] std::string logPrefix() const;

private:
    static void keepPartialChunk(std::optional<net::ResumeData> resumeData, std::weak_ptr<DownloadRequest> part,
                                 std::int64_t k, std::uint64_t generation, std::function<void()> completion);
    void reset();
    /// `bytesWritten` and `progress` for `written` bytes held.
    void showHeld(std::int64_t written);
    void log(std::string_view text) const;
    bool storePiece(const std::filesystem::path& from, std::int64_t k);

    // Bumped by every reset, so that a pause answered after the part was reset does
    // not store a piece of the old range.
    std::uint64_t m_generation = 0;
    std::int64_t m_bytesAtStart = 0;
    bool m_acceptsWholeBody = false;
    bool m_detached = false;
    // Piece subIndex holds the bytes of this run's short answers: the next body, or the
    // bytes a pause keeps, are appended to it. A pause ends the piece.
    bool m_growsPiece = false;
};

} // namespace vorn
