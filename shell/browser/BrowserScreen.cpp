/*
 * Gathers the services a browser screen needs, builds the screen and sets it into the window. The
 * hooks must be handed over before the screen exists, so they share a weak handle that is filled
 * in once it has been made.
 */
#include "shell/browser/BrowserScreen.h"

#include "core/app/Engine.h"
#include "core/browser/HistoryEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "shell/app/MainTabViewController.h"
#include "shell/browser/BrowserShareActivities.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/HistoryBookmarksViewController.h"
#include "shell/browser/TabsViewController.h"

#include <QPointer>

namespace vorn::shell {

BrowserViewController* installBrowserScreen(MainTabViewController& window, BrowserProfile& profile, Engine& engine,
                                            std::shared_ptr<ContentRuleListStore> ruleListStore,
                                            std::shared_ptr<Analytics> analytics) {
    BrowserScreenServices services;
    // The profile and the settings are passed as plain pointers, so both must stay alive as long
    // as the screen uses them.
    services.tab.profile = &profile;
    services.tab.settings = &engine.settings();
    // `shared_from_this` works only because the engine's manager is already held by a
    // `shared_ptr`; the screen then shares in its ownership.
    services.tab.downloadManager = engine.downloadManager().shared_from_this();
    services.tab.ruleListStore = std::move(ruleListStore);
    services.tab.history = std::make_shared<HistoryEntryStore>(engine.database());
    services.tab.idiom = DeviceIdiom::pad;
    services.database = engine.database();
    // The hooks open their screens over the browser screen made below.
    auto browser = std::make_shared<QPointer<BrowserViewController>>();
    // The handle is empty until the screen is made and again after it is destroyed, and the hook
    // does nothing in either case.
    services.hooks.showTabGrid = [browser] {
        if (*browser) {
            TabsViewController::present(**browser);
        }
    };
    // The closure keeps its own copy of the database handle but only a pointer to the settings.
    services.hooks.showHistoryBookmarks = [browser, database = engine.database(), settings = &engine.settings()] {
        if (*browser) {
            HistoryBookmarksViewController::present(**browser, {.database = database, .settings = *settings});
        }
    };
    // The share menu's page activities.
    auto activities = std::make_shared<BrowserShareActivities>(engine.database(), engine.settings(), analytics);
    // The closure shares ownership of the activities, which therefore live as long as the hook
    // does.
    services.hooks.performShareActivity = [activities](const ShareActivity& activity, const ShareSheet& sheet,
                                                       WebView* tab) { activities->perform(activity, sheet, tab); };
    // Moved only now, after the activities took their copy. Moved earlier, they would be given
    // null and fall back to the shared analytics.
    services.analytics = std::move(analytics);
    auto* screen = new BrowserViewController(std::move(services));
    *browser = screen;
    window.setScreen(MainTabViewController::browserTab, screen);
    return screen;
}

} // namespace vorn::shell
