#pragma once

#include "core/app/Engine.h"

#include <functional>

namespace vorn::shell {

class MainTabViewController;
class ScreenSaverInhibitor;
class SettingsViewController;

/// Puts the settings screen into the window's settings tab, over the engine's settings,
/// sharing and downloads. `clearBrowser` adds what the browser clears beyond the
/// history and the tab images (its cache, cookies, tabs); it may be empty.
SettingsViewController* installSettingsTab(MainTabViewController& window, Engine& engine,
                                           ScreenSaverInhibitor& inhibitor, std::function<void()> clearBrowser);

} // namespace vorn::shell
