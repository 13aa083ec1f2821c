#pragma once

#include <chrono>
#include <cstdint>

namespace vorn {

/// A moment as the records store it: microseconds since 1970-01-01 UTC. A record made
/// now holds exactly what it will read back.
using RecordDate = std::chrono::sys_time<std::chrono::microseconds>;

/// The current moment at the records' precision.
[[nodiscard]] inline RecordDate recordDateNow() {
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

[[nodiscard]] inline std::int64_t storedValue(RecordDate date) {
    return date.time_since_epoch().count();
}

[[nodiscard]] inline RecordDate recordDateFromStored(std::int64_t microseconds) {
    return RecordDate(std::chrono::microseconds(microseconds));
}

} // namespace vorn
