/*
 * Makes the downloads screen, gives it to the window's tab and sets the manager's badge hook,
 * which looks up the main tab controller at each call and does nothing without one.
 */
#include "shell/downloads/DownloadsTab.h"

#include "core/downloads/DownloadManager.h"
#include "shell/app/MainTabViewController.h"
#include "shell/downloads/DownloadsViewController.h"

namespace vorn::shell {

DownloadsViewController* installDownloadsTab(MainTabViewController& window, DownloadManager& manager) {
    auto* screen = new DownloadsViewController;
    window.setScreen(MainTabViewController::downloadsTab, screen);
    manager.hooks.showDownloadsBadge = [] {
        if (auto* tabs = mainTabController()) {
            tabs->showDownloadsBadge();
        }
    };
    return screen;
}

} // namespace vorn::shell
