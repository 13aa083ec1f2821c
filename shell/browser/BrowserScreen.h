#pragma once

#include <memory>

namespace vorn {
class Analytics;
class ContentRuleListStore;
class Engine;
} // namespace vorn

namespace vorn::shell {

class BrowserProfile;
class BrowserViewController;
class MainTabViewController;

/// Puts the browser screen into the browser tab of `window`, over the engine's settings,
/// database and download manager and the given web profile, rule lists and analytics.
/// The profile must outlive the window. GUI thread.
BrowserViewController* installBrowserScreen(MainTabViewController& window, BrowserProfile& profile, Engine& engine,
                                            std::shared_ptr<ContentRuleListStore> ruleListStore,
                                            std::shared_ptr<Analytics> analytics);

} // namespace vorn::shell
