/*
 * Runs file downloads from a typed URL to a routed end of transfer, holding each download in a
 * registry keyed by id. A new download passes through URL checks and a choice of free name, is put
 * in the registry and then connected. Callbacks of the foreground and background sessions come
 * back carrying only a session and a transfer number, and `findPart` turns these into the part
 * that owns the transfer. Record writes go to one serial queue and file deletions to the merge
 * queue, so the order in which work is queued carries meaning. The registry, the lazily made
 * sessions and the counters have no lock, and are touched on the main queue only.
 */
#include "core/downloads/DownloadManager.h"

#include "core/downloads/DownloadAlerts.h"
#include "core/downloads/DownloadAnalytics.h"
#include "core/downloads/DownloadUrl.h"
#include "core/downloads/PieceMerger.h"
#include "core/downloads/RestrictedHosts.h"
#include "core/downloads/TransferLeftovers.h"
#include "core/foundation/SafeFileName.h"
#include "core/foundation/Debug.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/FileName.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Url.h"
#include "core/foundation/Timer.h"
#include "core/foundation/UrlHelpers.h"
#include "core/net/TransferFiles.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <set>

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Also marks the session as the background one: `sessionKind` tells the two download sessions
// apart by whether their configuration has an identifier.
constexpr const char* BACKGROUND_SESSION_IDENTIFIER = "com.quillmarsh.glimmerquill.background";
constexpr const char* FILE_MERGE_QUEUE_LABEL = "com.quillmarsh.glimmerquill.filemergequeue";
constexpr int CONNECTIONS_PER_HOST = 999;

// A static inside the function is made on the first call, so `shared` works even when called
// during the start-up of another file's globals.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DownloadManager>& sharedManager() {
    static std::shared_ptr<DownloadManager> manager;
    return manager;
}

// True for empty text as well, because `all_of` over nothing holds.
bool onlySlashes(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char character) { return character == '/'; });
}

// "song.mp3" → ("song", ".mp3"); "README" → ("README", ""); "archive.tar.gz" → ("archive.tar", ".gz").
DownloadRequestSessionType sessionKind(const net::URLSession& session) {
    // A configuration without an identifier counts as foreground. A replaced background
    // configuration must therefore keep some identifier, or its callbacks would be looked up among
    // the foreground parts and miss their owners.
    return session.configuration().identifier ? DownloadRequestSessionType::background
                                              : DownloadRequestSessionType::foreground;
}

} // namespace

DownloadManager::Configuration DownloadManager::Configuration::standard() {
    Configuration configuration;
    configuration.defaultSession.httpMaximumConnectionsPerHost = CONNECTIONS_PER_HOST;
    configuration.backgroundSession.identifier = BACKGROUND_SESSION_IDENTIFIER;
    configuration.backgroundSession.httpMaximumConnectionsPerHost = CONNECTIONS_PER_HOST;
    configuration.backgroundSession.isDiscretionary = false;
    configuration.backgroundSession.waitsForConnectivity = true;
    configuration.foregroundSession.httpMaximumConnectionsPerHost = CONNECTIONS_PER_HOST;
    configuration.foregroundSession.waitsForConnectivity = true;
    configuration.makeSession = [](net::URLSessionConfiguration sessionConfiguration,
                                   std::weak_ptr<net::URLSessionDelegate> delegate, QueuePtr queue) {
        return net::URLSession::make(std::move(sessionConfiguration), std::move(delegate), std::move(queue));
    };
    return configuration;
}

std::shared_ptr<DownloadManager> DownloadManager::make(Configuration configuration) {
    // Calling an empty `std::function` throws, so a configuration that leaves the factory out gets
    // the standard one here, before a session can be asked for.
    if (!configuration.makeSession) {
        configuration.makeSession = Configuration::standard().makeSession;
    }
    // The constructor is private, which rules out `make_shared`. The object has to be owned by a
    // `shared_ptr` from the start, since the sessions and the queued steps reach it through
    // `weak_from_this`.
    return std::shared_ptr<DownloadManager>(new DownloadManager(std::move(configuration)));
}

// Makes no session: `weak_from_this` is still empty during construction, so a download session
// made here would have no delegate.
DownloadManager::DownloadManager(Configuration configuration)
    : dataTaskCallbacks(std::make_shared<DataTaskCallbackContainer>()), m_configuration(std::move(configuration)) {}

DownloadManager::~DownloadManager() {
    // Goes over pointers to the members, so no session is copied; one that was never asked for is
    // null and is skipped.
    for (auto* session : {&m_defaultSession, &m_backgroundSession, &m_foregroundSession}) {
        if (*session) {
            (*session)->invalidateAndCancel();
        }
    }
}

std::shared_ptr<DownloadManager> DownloadManager::shared() {
    // The lock is held while the manager is made, so two first callers on different threads get
    // the same one.
    std::lock_guard lock(sharedMutex());
    auto& manager = sharedManager();
    if (!manager) {
        manager = make();
    }
    return manager;
}

void DownloadManager::installShared(std::shared_ptr<DownloadManager> manager) {
    // Callers that already hold the earlier manager keep it; only later calls of `shared` see the
    // new one. If this drops the last hold on the earlier one, its destructor runs under the lock
    // and so must not call `shared`.
    std::lock_guard lock(sharedMutex());
    sharedManager() = std::move(manager);
}

const QueuePtr& DownloadManager::fileMergeQueue() {
    // One queue for the whole process, shared by every manager, unlike the record queue, which
    // each manager makes for itself.
    static const QueuePtr queue = Queue::makeSerial(FILE_MERGE_QUEUE_LABEL);
    return queue;
}

const std::shared_ptr<net::URLSession>& DownloadManager::defaultSession() {
    // Made on first use and without a lock, hence for the main queue only. Its delegate is the
    // callback container and not the manager, so the transfers of this session never reach
    // `findPart`.
    if (!m_defaultSession) {
        m_defaultSession =
            m_configuration.makeSession(m_configuration.defaultSession, dataTaskCallbacks, Queue::main());
    }
    return m_defaultSession;
}

const std::shared_ptr<net::URLSession>& DownloadManager::backgroundDownloadSession() {
    // The manager is handed over as a weak delegate, so the session does not keep it alive. The
    // factory takes the configuration by value, and `m_configuration` stays whole for
    // `restoreDownloads`, which reads the transfer folders from it.
    if (!m_backgroundSession) {
        m_backgroundSession =
            m_configuration.makeSession(m_configuration.backgroundSession, weak_from_this(), Queue::main());
    }
    return m_backgroundSession;
}

const std::shared_ptr<net::URLSession>& DownloadManager::foregroundDownloadSession() {
    if (!m_foregroundSession) {
        m_foregroundSession =
            m_configuration.makeSession(m_configuration.foregroundSession, weak_from_this(), Queue::main());
    }
    return m_foregroundSession;
}

QueuePtr DownloadManager::saveQueue(std::int64_t) {
    // One queue for every download: a deletion and a later save keep their order, a write
    // of many records in one step is ordered after each one's earlier saves, and waiting
    // for every save takes one marker, however many downloads there are. The writes meet
    // on the database's one writer anyway.
    if (!m_saveQueue) {
        m_saveQueue = Queue::makeSerial("com.quillmarsh.glimmerquill.download.records");
    }
    return m_saveQueue;
}

// The order matters: the downloads must be in the registry before the leftover files can be
// matched to them, and before the background session's answer looks for their parts.
void DownloadManager::restoreDownloads() {
    const auto store = DownloadTaskStore::shared();
    auto records = store->loadAll();
    const auto documents = Paths::documents().lexically_normal();
    for (auto& record : records) {
        downloadTasks[record.id] = DownloadTask::initFromEntry(record, saveQueue(record.id), documents);
        // Its texts go at once, for the next downloads to reuse: with many records the
        // copies would otherwise add to the peak of the start.
        record = DownloadEntry{};
    }
    records = {};
    store->restoreFinished();
    // A killed process leaves the bodies of its running transfers behind; each can be as
    // large as a part. What belongs to a part right after its pieces becomes its next
    // piece; the rest is deleted.
    std::set<fs::path> folders;
    // A set, because both sessions may use the same folder: when neither names one, both fall back
    // to "transfers" in the caches and it is gone through once.
    for (const auto* session : {&m_configuration.backgroundSession, &m_configuration.foregroundSession}) {
        folders.insert(session->temporaryDirectory.value_or(Paths::caches() / "transfers"));
    }
    // Gives null for an id without a stored download, so a leftover file whose download is gone
    // finds no owner.
    const auto find = [this](std::int64_t id) -> std::shared_ptr<DownloadTask> {
        const auto found = downloadTasks.find(id);
        return found == downloadTasks.end() ? nullptr : found->second;
    };
    for (const auto& folder : folders) {
        // Has to come before `removeUnowned`, which would otherwise delete the very bytes that can
        // still be kept.
        if (const auto taken = TransferLeftovers::adopt(folder, find); taken > 0) {
            Debug::log("Kept the bytes of " + std::to_string(taken) + " transfers that an earlier run left");
        }
        if (const auto removed = net::TransferFiles::removeUnowned(folder); removed > 0) {
            Debug::log("Removed " + std::to_string(removed) + " transfer files left by an earlier run");
        }
    }
    // The answer may come later; a weak hold lets the manager go away in the meantime, and the
    // answer is then dropped.
    std::weak_ptr<DownloadManager> weak = weak_from_this();
    backgroundDownloadSession()->getTasks([weak](std::vector<std::shared_ptr<net::URLSessionDownloadTask>> transfers) {
        if (auto manager = weak.lock()) {
            manager->attachBackgroundTasks(transfers);
        }
    });
}

// Works in two passes: the first gives each transfer to its part, the second makes the downloads
// ready. The second does not depend on the first finding anything, so an empty list still makes
// every restored download ready.
void DownloadManager::attachBackgroundTasks(
    const std::vector<std::shared_ptr<net::URLSessionDownloadTask>>& transfers) {
    for (const auto& transfer : transfers) {
        for (const auto& [id, task] : downloadTasks) {
            // A stored transfer number means something only together with its session, so a
            // foreground part with the same number is not a match.
            const auto found =
                std::find_if(task->downloadRequests.begin(), task->downloadRequests.end(), [&](const auto& part) {
                    return part->requestId == transfer->taskIdentifier() &&
                           part->sessionType == DownloadRequestSessionType::background;
                });
            if (found == task->downloadRequests.end()) {
                continue;
            }
            auto& part = **found;
            part.request = transfer;
            part.requestId = transfer->taskIdentifier();
            // A transfer that is being cancelled counts as paused, not as failed, so its download
            // can go on later.
            switch (transfer->state()) {
            case net::TaskState::running:
                part.status.accept(DownloadRequestStatus::active);
                break;
            case net::TaskState::suspended:
            case net::TaskState::canceling:
                part.status.accept(DownloadRequestStatus::paused);
                break;
            case net::TaskState::completed:
                part.status.accept(DownloadRequestStatus::completed);
                break;
            }
            // Leaves the loop over the downloads, not the switch: a transfer belongs to one part,
            // and the next transfer starts again from the first download.
            break;
        }
    }
    for (const auto& [id, task] : downloadTasks) {
        // Downloads begun by `startDownload` are ready from the beginning and are left alone,
        // along with their running parts.
        if (task->isReady) {
            continue;
        }
        task->isReady = true;
        task->updateStatusFromRequests();
        // Only after the first pass are the part statuses up to date, so only now can the parts
        // that really run be picked out and moved.
        for (const auto& part : task->downloadRequests) {
            if (part->sessionType == DownloadRequestSessionType::background && !part->backgroundOnly &&
                part->status.value() == DownloadRequestStatus::active &&
                part->transitioningSessionType != DownloadRequestSessionType::foreground) {
                movePart(*part, DownloadRequestSessionType::foreground);
            }
        }
    }
}

std::optional<std::int64_t> DownloadManager::addDownload(const std::string& urlString,
                                                         const std::optional<std::string>& referer,
                                                         const std::optional<std::string>& fileName, bool embedded,
                                                         bool doPageCheck,
                                                         const std::optional<std::string>& userAgent) {
    // Each refusal below shows its alert and returns before the registry, the disk or the network
    // has been touched.
    const auto openable = openableURLFromTypedText(urlString);
    if (!openable) {
        showInvalidUrlAlert();
        return std::nullopt;
    }
    const std::string& text = *openable;
    const auto url = Url::parse(text);
    if (!url) {
        showInvalidUrlAlert();
        return std::nullopt;
    }
    const std::string lastComponent = url->lastPathComponent();
    // A path without a last name is refused even when the caller gave a `fileName`; the check
    // looks at the URL alone.
    if (lastComponent.empty() || onlySlashes(lastComponent)) {
        showInvalidUrlAlert();
        return std::nullopt;
    }
    // A URL without a host cannot be on the list of hosts and passes this check.
    if (url->host() && isRestrictedHost(*url->host())) {
        DownloadAnalytics::addedRestrictedContent(text);
        showRestrictedContentAlert();
        return std::nullopt;
    }

    // Names from pages and URLs never leave the download folder.
    // Shortened now, before any byte is fetched, so that the work file's name fits too.
    const std::string name =
        FileName::shortenedName(safeFileName(fileName.value_or(lastComponent)), LONGEST_DOWNLOAD_NAME_BYTES);
    const auto destination = DownloadTask::destinationURL(name);
    // Checks the finished path rather than the name, so the rule that downloads stay in their
    // folder does not rest on the name clean-up alone.
    if (!isInsideFolder(Paths::documents(), destination)) {
        Debug::log("Refused a destination outside the download folder");
        showInvalidUrlAlert();
        return std::nullopt;
    }
    const auto inUse = destinationsInUse();
    if (!isNameTaken(destination, inUse)) {
        return startDownload(text, referer, name, embedded, doPageCheck, userAgent);
    }
    const auto takenName = destination.filename().string();
    // Each number is put on the first name, not on the previous candidate, so suffixes do not pile
    // up. If the name and its number 1 are taken, the next try is the same name with number 2. The
    // loop has no upper limit and ends at the first free name.
    for (unsigned long long k = 1;; ++k) {
        const std::string candidate = numberedFileName(takenName, k);
        if (!isNameTaken(DownloadTask::destinationURL(candidate), inUse)) {
            return startDownload(text, referer, candidate, embedded, doPageCheck, userAgent);
        }
    }
}

std::unordered_set<std::string> DownloadManager::destinationsInUse() const {
    // Once per added download, so that each name tried is one look-up, not a pass over
    // every download.
    std::unordered_set<std::string> inUse;
    for (const auto& [id, task] : downloadTasks) {
        const auto status = task->status.value();
        // A completed download is left out because its file on disk already holds the name. A
        // failed one holds no name; if its destination is chosen again, `startDownload` removes
        // it.
        if (status != DownloadStatus::completed && status != DownloadStatus::fail) {
            inUse.insert(task->fileURL().string());
        }
    }
    return inUse;
}

bool DownloadManager::isNameTaken(const fs::path& destination, const std::unordered_set<std::string>& inUse) const {
    std::error_code error;
    // `symlink_status` does not follow links, so a link whose target is gone still counts as
    // taken. With the error code a look-up that fails does not throw. The set is compared by exact
    // text, without bringing the two paths to a common form.
    return fs::exists(fs::symlink_status(destination, error)) || inUse.contains(destination.string());
}

std::int64_t DownloadManager::startDownload(const std::string& urlString, const std::optional<std::string>& referer,
                                            const std::string& fileName, bool embedded, bool doPageCheck,
                                            const std::optional<std::string>& userAgent) {
    const auto destination = DownloadTask::destinationURL(fileName);
    // `erase` gives the next entry, so the iterator moves on by itself only when nothing was
    // removed. The download is cancelled while the registry still holds it.
    for (auto entry = downloadTasks.begin(); entry != downloadTasks.end();) {
        if (entry->second->fileURL() == destination) {
            Debug::log("Download removed id:" + std::to_string(entry->first));
            entry->second->cancel();
            entry = downloadTasks.erase(entry);
        } else {
            ++entry;
        }
    }

    // Taken after the loop above, so a replaced download no longer counts towards the highest id.
    const std::int64_t id = nextDownloadId();
    const int chunks = static_cast<int>(Settings::shared().integer(SettingsKey::chunkNumber));
    DownloadTask::Setup setup;
    setup.id = id;
    setup.url = urlString;
    setup.referer = referer;
    setup.userAgent = userAgent;
    setup.fileName = fileName;
    setup.chunks = chunks;
    // With content length 0 the plan keeps `chunks` placeholder parts until the server
    // has answered; the first answer always plans them again.
    setup.contentLength = chunks > 1 ? std::optional<std::int64_t>(0) : std::nullopt;
    setup.savePath = DownloadTask::makeSavePath(fileName);
    setup.status = DownloadStatus::connecting;
    setup.isReady = true;
    setup.saveQueue = saveQueue(id);
    auto task = DownloadTask::make(std::move(setup));
    task->setupRequests();
    task->observeStatus();
    // Registered before `connect`, since `findPart` knows only downloads in the registry and drops
    // the callbacks of others.
    downloadTasks[id] = task;
    // Set before `connect` too, so the flag is in place when the first request goes out.
    task->doPageCheck = doPageCheck;
    Debug::log("Started new download id:" + std::to_string(id) + " url:" + DownloadUrl::forLog(urlString));
    task->connect();
    // Hooks the application has not set are empty, and calling an empty `std::function` would
    // throw.
    if (hooks.showDownloadsBadge) {
        hooks.showDownloadsBadge();
    }
    if (hooks.showInterstitialIfReady) {
        hooks.showInterstitialIfReady();
    }
    DownloadAnalytics::downloadStarted(urlString, fileName, embedded);
    return id;
}

void DownloadManager::removeDownloads(const std::vector<std::int64_t>& ids) {
    std::vector<std::pair<std::int64_t, std::string>> records;
    std::vector<DownloadTask::Leftovers> leftovers;
    records.reserve(ids.size());
    leftovers.reserve(ids.size());
    for (const std::int64_t id : ids) {
        const auto found = downloadTasks.find(id);
        // An id listed twice is found once: the first round erases it and the second skips it, so
        // neither its record nor its files are queued twice.
        if (found == downloadTasks.end()) {
            continue;
        }
        // Everything needed later is taken out here, because `erase` below may destroy the
        // download. The queued steps then work on their own copies and never touch the registry.
        leftovers.push_back(found->second->cancelLeavingFiles());
        records.emplace_back(id, found->second->creationToken);
        m_idsBeingCleared = std::max(m_idsBeingCleared, id);
        downloadTasks.erase(found);
    }
    if (records.empty()) {
        return;
    }
    Debug::log("Downloads removed: " + std::to_string(records.size()));
    // After every save already queued, so that no save brings a record back.
    saveQueue(0)->async(
        [store = DownloadTaskStore::shared(), records = std::move(records)] { store->deleteEntries(records); });
    // Their files go in one step away from the main queue, after a merge that may still
    // write one. Until then no new download takes one of their ids, whose piece names it
    // would share.
    const auto clearing = ++m_clearingsStarted;
    fileMergeQueue()->async([leftovers = std::move(leftovers), weak = weak_from_this(), clearing] {
        const auto caches = Paths::caches();
        const auto documents = Paths::documents();
        for (const auto& each : leftovers) {
            each.remove(caches, documents);
        }
        // Back to the main queue, because `m_idsBeingCleared` and the counter are used there
        // without a lock.
        Queue::main()->async([weak, clearing] {
            if (const auto manager = weak.lock(); manager && manager->m_clearingsStarted == clearing) {
                manager->m_idsBeingCleared = 0;
            }
        });
    });
}

void DownloadManager::removeDownload(std::int64_t id) {
    const auto found = downloadTasks.find(id);
    if (found == downloadTasks.end()) {
        return;
    }
    Debug::log("Download removed id:" + std::to_string(id));
    found->second->cancel();
    downloadTasks.erase(found);
}

std::int64_t DownloadManager::nextDownloadId() const {
    // The map is ordered by id, so its last key is the highest. With downloads 3 and 5 left and 9
    // being cleared, `next` is 6 and the result is 10; once the files of 9 are gone, it is 6.
    const std::int64_t next = downloadTasks.empty() ? 1 : downloadTasks.rbegin()->first + 1;
    return std::max(next, m_idsBeingCleared + 1);
}

void DownloadManager::persistAll() {
    std::vector<DownloadEntry> changed;
    for (const auto& [id, task] : downloadTasks) {
        // Gives nothing for a download whose record is unchanged. The entries are copies made on
        // the main queue, so the writer never reads a download while it changes.
        if (auto entry = task->entryToSave()) {
            changed.push_back(std::move(*entry));
        }
    }
    if (changed.empty()) {
        return;
    }
    saveQueue(0)->async(
        [store = DownloadTaskStore::shared(), changed = std::move(changed)] { store->saveAll(changed); });
}

// Counts down the things to wait for and saves when the count reaches zero or the deadline passes.
// Both the save and the closing `done` go through the main queue, whose loop must keep running
// until then.
void DownloadManager::prepareToQuit(std::chrono::milliseconds deadline, std::function<void()> done) {
    // Only the main queue touches this: whichever comes first, the last settled pause
    // or the deadline, saves.
    struct Leaving {
        std::function<void()> done;
        Timer deadline;
        std::size_t waiting = 0;
        bool saving = false;
    };
    auto leaving = std::make_shared<Leaving>();
    leaving->done = std::move(done);
    std::weak_ptr<DownloadManager> weak = weak_from_this();
    auto save = [weak, leaving] {
        // The deadline and the last settled pause can both arrive; the second one ends here, so
        // `done` is handed on once.
        if (leaving->saving) {
            return;
        }
        leaving->saving = true;
        // Dropping the timer also drops its hold on `leaving`.
        leaving->deadline.cancel();
        leaving->deadline = Timer();
        auto manager = weak.lock();
        // Without a manager there is nothing to save, but `done` must still run or the process
        // would wait for good.
        if (!manager) {
            Queue::main()->async(std::move(leaving->done));
            return;
        }
        // The writes are queued first and the markers of `whenSavesWritten` after them, so `done`
        // comes after these writes.
        manager->persistAll();
        manager->whenSavesWritten(std::move(leaving->done));
    };
    auto settled = [leaving, save] {
        // After the deadline has saved, late pauses still count down here and `save` ignores them.
        // The test against zero keeps the unsigned count from wrapping round.
        if (leaving->waiting > 0 && --leaving->waiting == 0) {
            save();
        }
    };

    std::vector<std::shared_ptr<DownloadTask>> tasks;
    for (const auto& [id, task] : downloadTasks) {
        tasks.push_back(task);
    }
    for (const auto& task : tasks) {
        // Only running or connecting downloads are paused, yet all are waited for below, since one
        // paused shortly before may still have a pause in flight.
        const auto current = task->status.value();
        if (current == DownloadStatus::active || current == DownloadStatus::connecting) {
            task->pause();
        }
    }
    // One for each download's pauses, one for each record queue and one more for the
    // merge queue. A merge goes to the merge queue by way of its download's record queue
    // (once its "finishing" is written), so a marker that takes the same way waits for
    // it, and the merge reports its end on the main queue before the marker does.
    const QueuePtr records = saveQueue(0);
    // With 3 downloads this is 5: three settled pauses and two markers. With none it is 2, so the
    // merges are still waited for. It is set before any callback is registered, because one that
    // came while the count was 0 would be lost.
    leaving->waiting = tasks.size() + 2;
    leaving->deadline = Timer::once(Queue::main(), deadline, save);
    for (const auto& task : tasks) {
        task->whenPausesSettled(settled);
    }
    // Goes through the merge queue and then back to the main queue, where the count lives.
    const auto behindMerges = [settled] { fileMergeQueue()->async([settled] { Queue::main()->async(settled); }); };
    // This marker covers merges that still wait behind a record write; the direct one after it
    // covers those already on the merge queue.
    records->async(behindMerges);
    behindMerges();
}

void DownloadManager::whenSavesWritten(std::function<void()> done) {
    // Two markers, one by way of the record queue and one straight to the main queue. Both count
    // down on the main queue, so the plain counter needs no lock, and `done` never runs inside
    // this call.
    auto remaining = std::make_shared<std::size_t>(2);
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    auto one = [remaining, finished] {
        if (--*remaining == 0) {
            (*finished)();
        }
    };
    // Each queue is serial: its marker runs after every write queued before it.
    saveQueue(0)->async([one] { Queue::main()->async(one); });
    Queue::main()->async(one);
}

void DownloadManager::waitUntilSavesWritten() {
    // The queue is made on first use, so without one no write has been asked for.
    if (!m_saveQueue) {
        return;
    }
    // Uses no main-queue step, so it works after the main loop has stopped. It must not run on the
    // record queue itself, where it would wait for a marker that cannot start. The shared promise
    // lives as long as the marker holds it.
    auto marker = std::make_shared<std::promise<void>>();
    auto written = marker->get_future();
    m_saveQueue->async([marker] { marker->set_value(); });
    written.wait();
}

void DownloadManager::movePart(DownloadRequest& part, DownloadRequestSessionType target) {
    // Going to the foreground leaves `transitioningSessionType` at background and `sessionType` at
    // foreground. The type changes before the pause, so from here on `findPart` no longer matches
    // late callbacks of the old session to this part.
    part.transitioningSessionType = part.sessionType;
    part.sessionType = target;
    std::weak_ptr<DownloadRequest> weak = part.weak_from_this();
    // The restart waits for the pause to report its end, and the weak hold lets a part removed in
    // the meantime simply drop out.
    part.pause(true, [weak] {
        if (auto moving = weak.lock()) {
            moving->restartAfterSessionSwitch();
        }
    });
    Debug::log(part.logPrefix() +
               (target == DownloadRequestSessionType::foreground ? "Moving to foreground" : "Moving to background"));
}

void DownloadManager::moveToForeground() {
    for (const auto& [id, task] : downloadTasks) {
        for (const auto& part : task->downloadRequests) {
            // The last test leaves alone a part still on its way to the background: it already has
            // the background type, but is marked as coming from the foreground. Moving it again
            // would start a second switch on top of the first.
            if (part->sessionType == DownloadRequestSessionType::background && !part->backgroundOnly &&
                part->status.value() == DownloadRequestStatus::active &&
                part->transitioningSessionType != DownloadRequestSessionType::foreground) {
                movePart(*part, DownloadRequestSessionType::foreground);
            }
        }
    }
}

void DownloadManager::moveToBackground() {
    for (const auto& [id, task] : downloadTasks) {
        for (const auto& part : task->downloadRequests) {
            // The mirror of `moveToForeground`; `backgroundOnly` needs no test, as such a part may
            // always go to the background.
            if (part->sessionType == DownloadRequestSessionType::foreground &&
                part->status.value() == DownloadRequestStatus::active &&
                part->transitioningSessionType != DownloadRequestSessionType::background) {
                movePart(*part, DownloadRequestSessionType::background);
            }
        }
    }
}

void DownloadManager::restartActiveDownloads() {
    // A snapshot: connecting may not change the registry, but the loop must not depend on it.
    std::vector<std::shared_ptr<DownloadTask>> active;
    for (const auto& [id, task] : downloadTasks) {
        if (task->status.value() == DownloadStatus::active) {
            active.push_back(task);
        }
    }
    for (const auto& task : active) {
        // Connects straight after the pause, without waiting for it to settle. Downloads that are
        // still connecting are not in the list and go on as they are.
        task->pause();
        task->connect();
    }
}

std::optional<DownloadManager::PartOwner> DownloadManager::findPart(const net::URLSession& session,
                                                                    net::TaskIdentifier identifier) const {
    const auto kind = sessionKind(session);
    const std::uint64_t key = partKey(kind, identifier);
    // An indexed entry may be out of date: its part may have been given another transfer, moved to
    // the other session, or dropped from its download. Comparing the download itself, not just its
    // id, also catches an id that now belongs to a new download.
    const auto current = [&](const std::shared_ptr<DownloadTask>& task, const std::shared_ptr<DownloadRequest>& part) {
        if (!task || !part || part->requestId != identifier || part->sessionType != kind) {
            return false;
        }
        const auto registered = downloadTasks.find(task->id);
        return registered != downloadTasks.end() && registered->second == task &&
               std::find(task->downloadRequests.begin(), task->downloadRequests.end(), part) !=
                   task->downloadRequests.end();
    };
    if (const auto found = m_partsByTransfer.find(key); found != m_partsByTransfer.end()) {
        auto task = found->second.task.lock();
        auto part = found->second.part.lock();
        if (current(task, part)) {
            return PartOwner{std::move(task), std::move(part)};
        }
    }
    // A transfer not met before (a new one, or a late callback of one that is gone): one
    // pass over the registry looks for its part, without building anything, so that the
    // callbacks of many transfers that ended together cost one pass each, not a new index.
    std::size_t parts = 0;
    std::optional<PartOwner> owner;
    // Does not stop at the first match, because the count of all parts is needed for the limit
    // below.
    for (const auto& [id, task] : downloadTasks) {
        parts += task->downloadRequests.size();
        for (const auto& part : task->downloadRequests) {
            if (!owner && part->requestId == identifier && part->sessionType == kind) {
                owner = PartOwner{task, part};
            }
        }
    }
    // Entries of parts that are gone are dropped once they outnumber the parts.
    if (m_partsByTransfer.size() > 2 * parts + 64) {
        m_partsByTransfer.clear();
    }
    // A miss is not remembered, so a part that gets this transfer later will be found.
    if (owner) {
        m_partsByTransfer[key] = IndexedPart{owner->task, owner->part};
    }
    return owner;
}

std::uint64_t DownloadManager::partKey(DownloadRequestSessionType kind, net::TaskIdentifier identifier) {
    // Transfer numbers are unique only within a session, so the lowest bit keeps the two apart:
    // number 5 becomes 11 in the background and 10 in the foreground.
    return (static_cast<std::uint64_t>(identifier) << 1U) | (kind == DownloadRequestSessionType::background ? 1U : 0U);
}

void DownloadManager::handleFinishedDownload(net::URLSession& session, net::URLSessionDownloadTask& transfer,
                                             const fs::path& location) {
    const auto owner = findPart(session, transfer.taskIdentifier());
    if (!owner) {
        return;
    }
    const auto response = transfer.response();
    // The tests go from the least to the most that is known: without an error there may be no
    // response, and the status can be read only once there is one. The file at `location` reaches
    // the part only after every test has passed.
    if (const auto error = transfer.error()) {
        owner->task->requestFailed(*owner->part, error->localizedDescription, std::nullopt);
    } else if (!response) {
        owner->task->requestFailed(*owner->part, "invalid response", std::nullopt);
    } else if (response->statusCode < 200 || response->statusCode > 299) {
        // Anything outside 200 to 299 is a failure, so the body of an error page never becomes
        // part of the file. The status goes along as a number here; the two failures above have
        // none to give.
        owner->task->requestFailed(*owner->part, "error status code (" + std::to_string(response->statusCode) + ")",
                                   response->statusCode);
    } else if (!transfer.answersRequestedRange() && !owner->part->acceptsWholeBody()) {
        // Bytes of another range than the one asked for never land in the part.
        owner->task->partResponseReceived(*owner->part, transfer, *response);
    } else {
        owner->task->requestCompleted(*owner->part, location);
    }
}

void DownloadManager::handleWrittenData(net::URLSession& session, net::URLSessionDownloadTask& transfer,
                                        std::int64_t totalBytesWritten) {
    if (const auto owner = findPart(session, transfer.taskIdentifier())) {
        // Passes the running total of this transfer, not the size of the latest step, so a missed
        // callback is made good by the next one.
        owner->part->didWrite(totalBytesWritten);
    }
}

void DownloadManager::finishBackgroundEvents() {
    std::weak_ptr<DownloadManager> weak = weak_from_this();
    Queue::main()->async([weak] {
        auto manager = weak.lock();
        if (manager && manager->backgroundSessionCompletionHandler) {
            // Taken out before it is called, so a handler that stores a new one does not have it
            // wiped afterwards, and a second event finds nothing to call again.
            auto handler = std::exchange(manager->backgroundSessionCompletionHandler, nullptr);
            handler();
        }
    });
}

void DownloadManager::registerDataTaskCallbacks(const net::URLSessionDataTask& transfer,
                                                DataTaskCallbackContainer::ResponseCallback onResponse,
                                                DataTaskCallbackContainer::AuthCallback onAuth) {
    // The number alone is enough as a key, because the container serves one session, the default
    // one.
    dataTaskCallbacks->registerCallbacks(transfer.taskIdentifier(), std::move(onResponse), std::move(onAuth));
}

void DownloadManager::didReceiveDownloadResponse(net::URLSession& session, net::URLSessionDownloadTask& task,
                                                 const net::HTTPURLResponse& response) {
    if (const auto owner = findPart(session, task.taskIdentifier())) {
        owner->task->partResponseReceived(*owner->part, task, response);
    }
}

void DownloadManager::didWriteData(net::URLSession& session, net::URLSessionDownloadTask& task, std::int64_t,
                                   std::int64_t totalBytesWritten, std::optional<std::int64_t>) {
    handleWrittenData(session, task, totalBytesWritten);
}

void DownloadManager::didFinishDownloadingTo(net::URLSession& session, net::URLSessionDownloadTask& task,
                                             const fs::path& location) {
    handleFinishedDownload(session, task, location);
}

void DownloadManager::didComplete(net::URLSession& session, net::URLSessionTask& task,
                                  const std::optional<net::URLError>& error) {
    // A cancellation is a pause, a replan or a removal: never a failure.
    if (!error || error->code == net::URLError::Code::cancelled) {
        return;
    }
    if (const auto owner = findPart(session, task.taskIdentifier())) {
        owner->task->partTransferFailed(*owner->part, *error);
    }
}

void DownloadManager::didFinishEventsForBackgroundURLSession(net::URLSession&) {
    finishBackgroundEvents();
}

} // namespace vorn
