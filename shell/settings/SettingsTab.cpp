/*
 * Builds the settings screen from the engine's parts and a few lambdas, so the screen itself never
 * names the engine, then hands it to the window. The engine and the inhibitor are captured by
 * reference, so both must outlive the screen and its callbacks.
 */
#include "shell/settings/SettingsTab.h"

#include "core/app/BrowsingDataClearing.h"
#include "core/foundation/Paths.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/ScreenSaverInhibitor.h"
#include "shell/settings/SettingsViewController.h"

namespace vorn::shell {

SettingsViewController* installSettingsTab(MainTabViewController& window, Engine& engine,
                                           ScreenSaverInhibitor& inhibitor, std::function<void()> clearBrowser) {
    auto* screen = new SettingsViewController(
        {.settings = engine.settings(),
         .analytics = *Analytics::shared(),
         .sharing = engine.networkHelper(),
         .restartActiveDownloads = [&engine] { engine.downloadManager().restartActiveDownloads(); },
         .setSharingInhibitsIdle = [&inhibitor](bool on) { inhibitor.setSharingOn(on); },
         .clearHistoryAndCache =
             [&engine, clearBrowser = std::move(clearBrowser)] {
                 // The history and the caches directory go first, then the browser's own part. The
                 // test below matters because calling an empty std::function throws.
                 clearBrowsingData(HistoryEntryStore(engine.database()), Paths::caches());
                 if (clearBrowser) {
                     clearBrowser();
                 }
             },
         .documents = [] { return Paths::documents(); }});
    window.setScreen(MainTabViewController::settingsTab, screen);
    return screen;
}

} // namespace vorn::shell
