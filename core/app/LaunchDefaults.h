#pragma once

#include "core/foundation/Settings.h"

namespace vorn {

/// The launch's first step: every setting that is written at launch and has no value
/// yet is stored with its default ("appOpenAdTimer" two minutes after `now`,
/// "lastAskReviewDate" `now`); values already stored stay. The application's launch and
/// the headless tools share it. The thread that owns `settings` (the main queue).
void writeLaunchDefaults(Settings& settings, SettingsDate now);

} // namespace vorn
