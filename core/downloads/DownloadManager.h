#pragma once

#include "core/downloads/DataTaskCallbackContainer.h"
#include "core/downloads/DownloadTask.h"
#include "core/foundation/Queue.h"
#include "core/net/URLSession.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorn {

/// The one service of the download engine: the registry of downloads by id, the three
/// URL sessions, the probe callbacks of the default session and the merge queue. It
/// adds, replaces and removes downloads, saves them, moves running parts between the
/// foreground and background session, and routes the download sessions' callbacks to
/// the part that owns the transfer.
///
/// Lives on the main queue; its sessions deliver their callbacks there.
class DownloadManager final : public net::URLSessionDelegate, public std::enable_shared_from_this<DownloadManager> {
public:
    using SessionFactory = std::function<std::shared_ptr<net::URLSession>(
        net::URLSessionConfiguration, std::weak_ptr<net::URLSessionDelegate>, QueuePtr)>;

    struct Configuration {
        net::URLSessionConfiguration defaultSession;
        net::URLSessionConfiguration backgroundSession;
        net::URLSessionConfiguration foregroundSession;
        /// Makes the sessions; `net::URLSession::make` unless replaced.
        SessionFactory makeSession;
        /// The idle time-out of connect requests and part transfers.
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(60);

        /// 999 connections per host everywhere; the background session has its
        /// identifier, the download sessions wait for connectivity.
        [[nodiscard]] static Configuration standard();
    };

    /// Functions the application sets; each is empty by default.
    struct Hooks {
        /// The downloads tab shows its badge while a new download starts.
        std::function<void()> showDownloadsBadge;
        /// An interstitial ad may show after a download starts.
        std::function<void()> showInterstitialIfReady;
    };

    [[nodiscard]] static std::shared_ptr<DownloadManager> make(Configuration configuration = Configuration::standard());
    /// The application's manager, made on first use with the standard configuration.
    [[nodiscard]] static std::shared_ptr<DownloadManager> shared();
    /// Replaces the shared manager (tests install one with short time-outs before use).
    static void installShared(std::shared_ptr<DownloadManager> manager);
    /// The serial queue "com.quillmarsh.glimmerquill.filemergequeue" on which every merge runs.
    [[nodiscard]] static const QueuePtr& fileMergeQueue();

    ~DownloadManager() override;
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    /// Headers-only requests: connect requests and the browser's probes.
    const std::shared_ptr<net::URLSession>& defaultSession();
    /// Transfers of parts whose session type is background.
    const std::shared_ptr<net::URLSession>& backgroundDownloadSession();
    /// Transfers of parts whose session type is foreground.
    const std::shared_ptr<net::URLSession>& foregroundDownloadSession();

    /// Every live download by id.
    std::map<std::int64_t, std::shared_ptr<DownloadTask>> downloadTasks;
    const std::shared_ptr<DataTaskCallbackContainer> dataTaskCallbacks;
    Hooks hooks;
    /// The application's background-events completion handler; called once and cleared
    /// by `finishBackgroundEvents`.
    std::function<void()> backgroundSessionCompletionHandler;

    /// Recreates the stored downloads (not ready), deletes the transfer files that a
    /// killed process left behind, and attaches the background session's transfers.
    void restoreDownloads();
    /// Checks the typed or tapped URL and the site, chooses a free file name and starts
    /// the download; shows the invalid-URL or restricted-site alert instead. The id of
    /// the new download, or none when an alert was shown.
    std::optional<std::int64_t> addDownload(const std::string& urlString, const std::optional<std::string>& referer,
                                            const std::optional<std::string>& fileName, bool embedded, bool doPageCheck,
                                            const std::optional<std::string>& userAgent);
    /// Replaces downloads with the same destination, creates, registers and connects
    /// the new download. Returns its id.
    std::int64_t startDownload(const std::string& urlString, const std::optional<std::string>& referer,
                               const std::string& fileName, bool embedded, bool doPageCheck,
                               const std::optional<std::string>& userAgent);
    /// Cancels the download `id` and takes it out of the registry; its file stays.
    void removeDownload(std::int64_t id);
    /// Removes each of `ids` as `removeDownload` does, their records deleted in one step
    /// (one transaction, one change for the list) and their pieces and work files in
    /// another, on the merge queue. Ids not in the registry are skipped.
    void removeDownloads(const std::vector<std::int64_t>& ids);
    /// The largest id in the registry plus 1; 1 when it is empty. Above the removed
    /// downloads whose files are still being deleted.
    [[nodiscard]] std::int64_t nextDownloadId() const;
    /// Saves every download whose record changed since it was last written, all in one
    /// step (one transaction).
    void persistAll();
    /// Leaving the process: pauses every running download so that what its parts
    /// received becomes pieces, waits for the pauses in flight and a merge in progress
    /// (at most `deadline`), saves every download and calls `done` on the main queue
    /// once every record has been written.
    void prepareToQuit(std::chrono::milliseconds deadline, std::function<void()> done);
    /// Calls `done` on the main queue once every record write asked for so far has run.
    void whenSavesWritten(std::function<void()> done);
    /// Blocks until every record write asked for so far has run. For the very end of a
    /// process, after its main loop has stopped and before `Queue::shutdown`.
    void waitUntilSavesWritten();
    /// Moves running background parts (not background-only) to the foreground session.
    void moveToForeground();
    /// Moves running foreground parts to the background session.
    void moveToBackground();
    /// Pauses and connects again every active download (after "downloadOverWifi" changed).
    void restartActiveDownloads();
    /// Routes a finished transfer to its part.
    void handleFinishedDownload(net::URLSession& session, net::URLSessionDownloadTask& transfer,
                                const std::filesystem::path& location);
    /// Routes written-data progress to its part.
    void handleWrittenData(net::URLSession& session, net::URLSessionDownloadTask& transfer,
                           std::int64_t totalBytesWritten);
    /// Calls the stored background-events completion handler on the main queue.
    void finishBackgroundEvents();
    /// Stores the probe callbacks of `transfer`, replacing an earlier pair.
    void registerDataTaskCallbacks(const net::URLSessionDataTask& transfer,
                                   DataTaskCallbackContainer::ResponseCallback onResponse,
                                   DataTaskCallbackContainer::AuthCallback onAuth);
    /// Gives restored parts their running background transfers, makes the restored
    /// downloads ready and moves what may run in the foreground there.
    void attachBackgroundTasks(const std::vector<std::shared_ptr<net::URLSessionDownloadTask>>& transfers);

    /// The idle time-out of connect requests and part transfers.
    [[nodiscard]] std::chrono::milliseconds requestTimeout() const { return m_configuration.requestTimeout; }

    /// The serial queue on which the records of download `id` are written; the same
    /// queue for the same id (one for all), so that a deletion and a later save keep their
    /// order.
    [[nodiscard]] QueuePtr saveQueue(std::int64_t id);

    void didReceiveDownloadResponse(net::URLSession& session, net::URLSessionDownloadTask& task,
                                    const net::HTTPURLResponse& response) override;
    void didWriteData(net::URLSession& session, net::URLSessionDownloadTask& task, std::int64_t bytesWritten,
                      std::int64_t totalBytesWritten, std::optional<std::int64_t> totalBytesExpectedToWrite) override;
    void didFinishDownloadingTo(net::URLSession& session, net::URLSessionDownloadTask& task,
                                const std::filesystem::path& location) override;
    void didComplete(net::URLSession& session, net::URLSessionTask& task,
                     const std::optional<net::URLError>& error) override;
    void didFinishEventsForBackgroundURLSession(net::URLSession& session) override;

private:
    explicit DownloadManager(Configuration configuration);

    struct PartOwner {
        std::shared_ptr<DownloadTask> task;
        std::shared_ptr<DownloadRequest> part;
    };
    /// The part that runs `identifier` in `session`, through an index of the parts by
    /// transfer; a transfer it does not know is looked for in the registry and added.
    [[nodiscard]] std::optional<PartOwner> findPart(const net::URLSession& session,
                                                    net::TaskIdentifier identifier) const;
    [[nodiscard]] static std::uint64_t partKey(DownloadRequestSessionType kind, net::TaskIdentifier identifier);
    void movePart(DownloadRequest& part, DownloadRequestSessionType target);
    /// The destinations of the downloads that still run or wait (not completed or failed).
    [[nodiscard]] std::unordered_set<std::string> destinationsInUse() const;
    [[nodiscard]] bool isNameTaken(const std::filesystem::path& destination,
                                   const std::unordered_set<std::string>& inUse) const;

    Configuration m_configuration;
    std::shared_ptr<net::URLSession> m_defaultSession;
    std::shared_ptr<net::URLSession> m_backgroundSession;
    std::shared_ptr<net::URLSession> m_foregroundSession;
    QueuePtr m_saveQueue;
    struct IndexedPart {
        std::weak_ptr<DownloadTask> task;
        std::weak_ptr<DownloadRequest> part;
    };
    // Parts by transfer (see `findPart`); held without owning, checked at each look-up.
    mutable std::unordered_map<std::uint64_t, IndexedPart> m_partsByTransfer;
    // While the files of removed downloads are being deleted: the highest of their ids,
    // which new downloads stay above; 0 otherwise.
    std::int64_t m_idsBeingCleared = 0;
    std::uint64_t m_clearingsStarted = 0;
};

} // namespace vorn
