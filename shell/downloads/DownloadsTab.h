#pragma once

namespace vorn {
class DownloadManager;
}

namespace vorn::shell {

class DownloadsViewController;
class MainTabViewController;

/// Puts the downloads list into the downloads tab of `window` and lets `manager` show the
/// tab's badge when a download starts. GUI thread.
DownloadsViewController* installDownloadsTab(MainTabViewController& window, DownloadManager& manager);

} // namespace vorn::shell
