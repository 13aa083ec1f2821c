#pragma once

#include <memory>

namespace vorn {

class DownloadManager;
class DownloadTask;

// What the downloads list's row actions do to the engine. Main queue.

/// "Redownload": the download starts again from the beginning, then an interstitial ad
/// may show (the ad component decides).
void redownload(DownloadTask& task, DownloadManager& manager);

/// "Clear.Download": the download leaves the registry (cancelled, its record deleted);
/// its file stays.
void clearDownload(const DownloadTask& task, DownloadManager& manager);

/// "Clear & Delete File": as "Clear.Download", then the download's file is deleted; a
/// failure to delete is ignored.
void clearAndDeleteFile(const DownloadTask& task, DownloadManager& manager);

} // namespace vorn
