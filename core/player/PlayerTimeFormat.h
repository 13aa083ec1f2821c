#pragma once

#include <string>

namespace vorn {

/// A playback time as the player screen shows it: minutes and seconds ("01:05", and
/// "60:00" for exactly one hour), with hours in front above one hour ("01:02:05"). Every
/// unit has two digits at least; parts of a second are dropped. Negative, NaN and
/// infinite times show "00:00". Any thread.
[[nodiscard]] std::string formatPlayerTime(double seconds);

} // namespace vorn
