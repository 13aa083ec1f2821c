/*
 * Carries out the row actions as calls on the task and its manager, with no state of its own.
 */
#include "core/downloads/DownloadsListActions.h"

#include "core/downloads/DownloadManager.h"

#include <filesystem>
#include <system_error>

namespace vorn {

void redownload(DownloadTask& task, DownloadManager& manager) {
    task.restart();
    if (manager.hooks.showInterstitialIfReady) {
        manager.hooks.showInterstitialIfReady();
    }
}

void clearDownload(const DownloadTask& task, DownloadManager& manager) {
    manager.removeDownload(task.id);
}

void clearAndDeleteFile(const DownloadTask& task, DownloadManager& manager) {
    // The path is read first, so that nothing is asked of `task` once the manager has removed it.
    const std::filesystem::path file = task.fileURL();
    manager.removeDownload(task.id);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

} // namespace vorn
