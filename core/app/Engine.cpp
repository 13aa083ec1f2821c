/*
 * Owns the downloads and sharing parts for the process and publishes them through the shared
 * accessors for as long as it lives. `wireLaunch` must run before the launch that is to use these
 * parts; `shutDown` comes after the main loop.
 */
#include "core/app/Engine.h"

#include "core/downloads/DatabaseDownloadTaskStore.h"

#include <cassert>

namespace vorn {

Engine::Parts Engine::Parts::standard() {
    Parts parts;
    parts.settings = &Settings::shared();
    parts.database = Database::shared();
    parts.downloadTaskStore = std::make_shared<DatabaseDownloadTaskStore>(parts.database);
    parts.downloadManager = DownloadManager::make();
    parts.networkHelper = NetworkHelper::make(NetworkHelper::Dependencies::system());
    return parts;
}

Engine::Engine(Parts parts) : m_parts(std::move(parts)) {
    assert(m_parts.settings && m_parts.database && m_parts.downloadTaskStore && m_parts.downloadManager &&
           m_parts.networkHelper && "the engine needs every part");
    DownloadTaskStore::install(m_parts.downloadTaskStore);
    DownloadManager::installShared(m_parts.downloadManager);
    NetworkHelper::installShared(m_parts.networkHelper);
}

Engine::~Engine() {
    // Shut down while the accessors still answer, so code running during the wind-down meets the
    // same objects.
    shutDown();
    NetworkHelper::installShared(nullptr);
    DownloadManager::installShared(nullptr);
    DownloadTaskStore::install(nullptr);
}

void Engine::wireLaunch(AppServices& services, std::chrono::milliseconds pauseDeadline) {
    services.settings = m_parts.settings;
    // Each function holds its own shared pointer, so `services` can keep the manager and the
    // helper alive beyond the engine.
    services.restoreDownloads = [manager = m_parts.downloadManager] { manager->restoreDownloads(); };
    services.startNetworkHelper = [helper = m_parts.networkHelper] { helper->start(); };
    services.stopNetworkHelper = [helper = m_parts.networkHelper] { helper->terminate(); };
    services.beforeQuit = [manager = m_parts.downloadManager, pauseDeadline](std::function<void()> done) {
        manager->prepareToQuit(pauseDeadline, std::move(done));
    };
}

void Engine::shutDown() {
    if (m_shutDown) {
        return;
    }
    // Set before the work, so the destructor's call after an explicit one returns at once.
    m_shutDown = true;
    m_parts.networkHelper->terminate();
    m_parts.downloadManager->waitUntilSavesWritten();
}

} // namespace vorn
