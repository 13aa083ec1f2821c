#pragma once

#include "core/app/AppDelegate.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadTaskStore.h"
#include "core/files/NetworkHelper.h"
#include "core/foundation/Settings.h"
#include "core/store/Database.h"

#include <chrono>
#include <memory>

namespace vorn {

/// The engine the application runs on, made and wired once: the settings store, the
/// database, the downloads' record store, the download manager and the Wi-Fi sharing
/// service. `main` and the headless tools make one and hand its parts by reference to the
/// screens and services they build, which take them in their constructors.
///
/// While it lives, the older accessors `DownloadManager::shared()`,
/// `DownloadTaskStore::shared()` and `NetworkHelper::shared()` answer with its parts, so
/// code that still asks them meets the same objects; its end takes them back. The
/// settings and the database are the process's shared ones, which core still reads
/// directly. One engine at a time. Main queue.
class Engine {
public:
    struct Parts {
        /// Must outlive the engine.
        Settings* settings = nullptr;
        DatabasePtr database;
        std::shared_ptr<DownloadTaskStore> downloadTaskStore;
        std::shared_ptr<DownloadManager> downloadManager;
        std::shared_ptr<NetworkHelper> networkHelper;

        /// The application's: the shared settings and database, the downloads' records in
        /// that database, a manager with the standard configuration, sharing over the
        /// machine's network.
        [[nodiscard]] static Parts standard();
    };

    explicit Engine(Parts parts = Parts::standard());
    /// Shuts down (see `shutDown`) and takes the shared accessors back.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] Settings& settings() const { return *m_parts.settings; }
    [[nodiscard]] const DatabasePtr& database() const { return m_parts.database; }
    [[nodiscard]] DownloadTaskStore& downloadTaskStore() const { return *m_parts.downloadTaskStore; }
    [[nodiscard]] DownloadManager& downloadManager() const { return *m_parts.downloadManager; }
    [[nodiscard]] NetworkHelper& networkHelper() const { return *m_parts.networkHelper; }

    /// Gives the launch in `services` the engine's settings and hand-overs: the launch
    /// restores the stored downloads and starts sharing; leaving stops sharing first, then
    /// pauses and saves every download, waiting at most `pauseDeadline` for the pauses.
    void wireLaunch(AppServices& services, std::chrono::milliseconds pauseDeadline);

    /// Once the main loop has ended: sharing serves no request from here on, and every
    /// record write still queued has landed. A second call does nothing more.
    void shutDown();

private:
    Parts m_parts;
    bool m_shutDown = false;
};

} // namespace vorn
