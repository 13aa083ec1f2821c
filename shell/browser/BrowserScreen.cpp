#include "shell/browser/BrowserScreen.h"

#include "core/app/Engine.h"
#include "core/browser/HistoryEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "shell/app/MainTabViewController.h"
#include "shell/browser/BrowserViewController.h"

namespace vorn::shell {

BrowserViewController* installBrowserScreen(MainTabViewController& window, BrowserProfile& profile, Engine& engine,
                                            std::shared_ptr<ContentRuleListStore> ruleListStore,
                                            std::shared_ptr<Analytics> analytics) {
    BrowserScreenServices services;
    services.tab.profile = &profile;
    services.tab.settings = &engine.settings();
    services.tab.downloadManager = engine.downloadManager().shared_from_this();
    services.tab.ruleListStore = std::move(ruleListStore);
    services.tab.history = std::make_shared<HistoryEntryStore>(engine.database());
    services.tab.idiom = DeviceIdiom::pad;
    services.database = engine.database();
    services.analytics = std::move(analytics);
    auto* screen = new BrowserViewController(std::move(services));
    window.setScreen(MainTabViewController::browserTab, screen);
    return screen;
}

} // namespace vorn::shell
