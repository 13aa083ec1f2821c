#include "core/app/LaunchDefaults.h"

#include "core/foundation/SettingsKeys.h"

namespace vorn {
namespace {

// Adding to a time point cannot fail like a calendar can, except past the end of the
// clock's range; that case writes no date, as a calendar without an answer would.
std::optional<SettingsDate> minutesAfter(SettingsDate moment, int minutes) {
    const auto step = std::chrono::minutes(minutes);
    if (moment > SettingsDate::max() - step) {
        return std::nullopt;
    }
    return moment + step;
}

} // namespace

void writeLaunchDefaults(Settings& settings, SettingsDate now) {
    for (const auto& row : settingsDefinitions()) {
        if (!row.writtenAtLaunch) {
            continue;
        }
        std::optional<SettingsValue> value = row.fixedDefault;
        if (row.key == SettingsKey::appOpenAdTimer) {
            if (const auto later = minutesAfter(now, 2)) {
                value = *later;
            }
        } else if (row.key == SettingsKey::lastAskReviewDate) {
            value = now;
        }
        settings.setIfAbsent(row.key, value);
    }
}

} // namespace vorn
