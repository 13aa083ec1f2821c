#pragma once

#include "core/downloads/DownloadRequest.h"
#include "core/downloads/DownloadStatus.h"
#include "core/downloads/DownloadTaskStore.h"
#include "core/downloads/Handshake.h"
#include "core/downloads/PieceMerger.h"
#include "core/foundation/Disposable.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Relay.h"
#include "core/foundation/Timer.h"
#include "core/net/URLSession.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// One download: a URL, a destination file under Documents and the parts that fetch its
/// byte ranges. It connects with a headers-only request whose answer decides the part
/// plan, runs its parts, follows their progress, falls back to one part when the server
/// cannot serve ranges, and merges the pieces into the destination when every part is
/// complete. The screens observe its relays.
///
/// Lives on the main queue: every member is called there and every relay changes there.
/// Its record is written on its own serial queue from copies; the merge runs on the
/// manager's merge queue from a snapshot.
class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
public:
    /// Who deletes the record of a cancelled download.
    enum class RecordRemoval {
        queued,   ///< the download, on its save queue after the saves already asked for
        byCaller, ///< the caller, with others in one step (on the same save queue)
    };

    struct Setup {
        std::int64_t id = 1;
        std::string url;
        std::optional<std::string> referer;
        std::optional<std::string> userAgent;
        std::string fileName;
        int chunks = 1;
        std::optional<std::int64_t> contentLength;
        std::string savePath;
        DownloadStatus status = DownloadStatus::connecting;
        bool isReady = true;
        bool backgroundOnly = false;
        /// The serial queue on which the record is written.
        QueuePtr saveQueue;
        /// Made when empty.
        std::string creationToken;
    };
    [[nodiscard]] static std::shared_ptr<DownloadTask> make(Setup setup);
    /// A download rebuilt from its record: not ready until the background transfers are
    /// attached; active, connecting and finishing come back as paused. A record whose
    /// file name or destination would lead outside Documents comes back failed, under
    /// its name made safe in the download folder.
    [[nodiscard]] static std::shared_ptr<DownloadTask> initFromEntry(const DownloadEntry& entry, QueuePtr saveQueue);
    /// The same with Documents (lexically normal) worked out once by the caller, for a
    /// restore of many records.
    [[nodiscard]] static std::shared_ptr<DownloadTask> initFromEntry(const DownloadEntry& entry, QueuePtr saveQueue,
                                                                     const std::filesystem::path& documents);
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;
    ~DownloadTask();

    Relay<std::string> fileName;
    std::string url;
    std::optional<std::string> referer;
    std::optional<std::string> userAgent;
    Relay<DownloadStatus> status;
    /// One value per part, in part order.
    Relay<std::vector<float>> progress{std::vector<float>{0}};
    Relay<std::vector<std::int64_t>> bytesWritten{std::vector<std::int64_t>{0}};
    /// Progress of the merge, 0 to 1.
    Relay<float> finishProgress{0};
    Relay<int> chunks;
    Relay<std::optional<std::int64_t>> contentLength;
    /// The destination relative to Documents, beginning with "/".
    std::string savePath;
    const std::int64_t id;
    /// Tells this download's record from one of an earlier download with the same id.
    const std::string creationToken;
    bool isReady = true;
    bool doPageCheck = false;
    bool backgroundOnly = false;
    /// Base64 of "user:password" from the login prompt; sent as Basic authorization.
    /// Never logged and never stored.
    std::optional<std::string> authData;
    std::shared_ptr<net::URLSessionDataTask> connectRequest;
    std::vector<std::shared_ptr<DownloadRequest>> downloadRequests;
    Relay<std::int64_t> bytesPerSecond{0};
    std::int64_t lastWrittenBytes = 0;
    /// "ETag" and "Last-Modified" of the last accepted answer.
    FileValidators validators;

    /// Saves the download on every status value and runs the speed timer while active.
    void observeStatus();
    /// Discards the current parts (their pieces deleted) and plans new ones.
    void setupRequests();
    /// The destination file.
    [[nodiscard]] std::filesystem::path fileURL() const;
    /// The destination of a download saved at `savePath`, below `documents`.
    [[nodiscard]] static std::filesystem::path fileURL(const std::filesystem::path& documents,
                                                       std::string_view savePath);
    /// Writes the record from a snapshot taken now, on the download's save queue, when it
    /// differs from the record saved last (or restored from); nothing once the download is
    /// cancelled (its record is being deleted).
    void save();
    /// The record to write when it differs from the one saved last, which it then becomes;
    /// none when nothing changed or the download is cancelled. For callers that write the
    /// records of many downloads in one step.
    [[nodiscard]] std::optional<DownloadEntry> entryToSave();
    /// Sends the connect request (or saves a playlist link at once); nothing while not
    /// ready, finishing or completed. A merge that a relaunch cut off goes on from its
    /// work file instead, without asking the server anything.
    void connect();
    /// Pauses every running part, keeping what it received; nothing while not ready.
    void pause();
    /// Starts over from the beginning with the current part setting; nothing while not ready.
    void restart();
    /// A part's transfer finished well; its file is at `location`.
    void requestCompleted(DownloadRequest& part, const std::filesystem::path& location);
    /// A part's transfer finished badly; ignored (logged) unless the part is running.
    void requestFailed(DownloadRequest& part, const std::string& message, std::optional<int> statusCode);
    /// Starts the merge when the download is active or paused.
    void finalize();
    /// Runs `continuation` once no part has a pause in flight (at once when none has);
    /// dropped when the download is cancelled first.
    void whenPausesSettled(std::function<void()> continuation);
    /// Sets the status from the parts' states after a relaunch.
    void updateStatusFromRequests();
    /// Gives the download and its parts a new URL and connects; ignored while completed,
    /// connecting or finishing.
    void changeUrl(const std::string& newUrl);
    /// Stops everything and deletes the record (see `RecordRemoval`) and the pieces; the
    /// destination stays.
    void cancel(RecordRemoval removal = RecordRemoval::queued);
    /// What a cancelled download leaves on disk besides its destination.
    struct Leftovers {
        std::vector<DownloadRequest::Pieces> pieces;
        std::string savePath;
        std::int64_t id = 0;
        std::string creationToken;
        /// Deletes the pieces from `caches` and the merge work file beside the destination
        /// below `documents`. On the merge queue, after a merge that may still write it.
        void remove(const std::filesystem::path& caches, const std::filesystem::path& documents) const;
    };
    /// Like `cancel(RecordRemoval::byCaller)`, but hands over the files to delete instead
    /// of deleting them, for a removal of many downloads in one step.
    [[nodiscard]] Leftovers cancelLeavingFiles();

    /// The first answer to a part's transfer: a ranged request answered by something
    /// else than the asked range, or a file that changed, is handled here.
    void partResponseReceived(DownloadRequest& part, net::URLSessionDownloadTask& transfer,
                              const net::HTTPURLResponse& response);
    /// A part's transfer ended with a transport error: what it received is kept and the
    /// part fails. Cancellations are not reported here.
    void partTransferFailed(DownloadRequest& part, const net::URLError& error);

    /// The download's record as it stands now.
    [[nodiscard]] DownloadEntry makeEntry() const;
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }
    /// "[fileName] ".
    [[nodiscard]] std::string logPrefix() const;

    /// Documents, the components of "downloadFolder", then `name`.
    [[nodiscard]] static std::filesystem::path destinationURL(const std::string& name);
    /// "/" + each component of "downloadFolder", then "/" + `name`.
    [[nodiscard]] static std::string makeSavePath(const std::string& name);

private:
    explicit DownloadTask(Setup setup);

    void connectNow();
    void onProbeResponse(const std::shared_ptr<net::URLSessionDataTask>& probe,
                         const std::optional<net::HTTPURLResponse>& response, const std::optional<net::URLError>& error,
                         const std::string& host);
    void handleProbeResponse(const std::optional<net::HTTPURLResponse>& response,
                             const std::optional<net::URLError>& error, const std::string& host);
    void startParts();
    void whenNoPartIsPausing(std::function<void()> continuation);
    void partPauseSettled();
    void showLoginAlert();
    void applyLogin(const std::string& user, const std::string& password);
    void cancelLogin();
    void allPartsCompleted(const DownloadRequest& lastPart);
    void fallBackToSinglePart();
    /// The failure of a part that was running when its transfer ended.
    void partFailed(DownloadRequest& part, const std::string& message, std::optional<int> statusCode);
    [[nodiscard]] bool provesChangedFile(const net::URLSessionDownloadTask& transfer,
                                         const net::HTTPURLResponse& response) const;
    void replanAfterFileChange();
    void pauseActiveParts();
    void handleStatusChange(DownloadStatus value);
    void startSpeedTimer();
    void updateSpeed();
    void stopSpeedTimer();
    void mergeFinished(const MergeResult& result);
    bool resumeCutOffMerge();
    void reportMergeProgress(float value);
    void mergeFailed(const std::string& reason);
    void mergeCompleted();
    void takeNameOfMergedFile(const std::string& name);
    void deleteMergeWorkFile();
    /// What every cancel does but the parts' and the files' part: `stopPart` stops each part.
    void stopForCancel(RecordRemoval removal, const std::function<void(DownloadRequest&)>& stopPart);
    [[nodiscard]] std::int64_t writtenSum() const;
    void log(std::string_view text) const;

    DisposeBag m_disposeBag;
    DisposeBag m_tempDisposeBag;
    std::optional<Timer> m_speedTimer;
    QueuePtr m_saveQueue;
    std::vector<std::function<void()>> m_afterPauses;
    std::shared_ptr<std::atomic<bool>> m_mergeCancelled;
    bool m_cancelled = false;
    int m_changesInARow = 0;
    // "Redownload" of a completed download: its merge replaces the file it made before.
    bool m_replacesOwnFile = false;
    // The record as last written or read at restore: a save that would write the same is skipped.
    std::optional<DownloadEntry> m_savedEntry;
};

} // namespace vorn
