#include "core/player/PlayerTimeFormat.h"

#include <cmath>
#include <cstdio>

namespace vorn {

std::string formatPlayerTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
    }
    // Above one hour the hours get a unit of their own; one hour exactly is 60 minutes.
    const bool withHours = seconds > 3600;
    const auto whole = static_cast<long long>(std::floor(seconds));
    char text[32];
    if (withHours) {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

} // namespace vorn
