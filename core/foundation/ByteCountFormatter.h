#pragma once

#include <cstdint>
#include <string>

namespace vorn {

/// File sizes as people read them, in decimal units (1 KB = 1,000 bytes), the same in
/// every locale ("." before the decimals). Any thread.
namespace ByteCountFormatter {

/// `bytes` with a unit:
///
/// | bytes                 | text                              | rule                         |
/// |-----------------------|-----------------------------------|------------------------------|
/// | 0, 1, 999             | "0 bytes", "1 byte", "999 bytes"  | below 1,000: the count       |
/// | 1,000 ... 999,499     | "1 KB" ... "999 KB"               | kilobytes, no decimals       |
/// | 999,500, 1,250,000    | "1 MB", "1.3 MB"                  | megabytes, one decimal       |
/// | 35,000,000            | "35 MB"                           | trailing zeros are dropped   |
/// | 1,234,567,890         | "1.23 GB"                         | GB to EB, two decimals       |
///
/// Values are rounded half up, and one that rounds up to 1,000 of its unit is shown in
/// the next unit ("1 MB", not "1000 KB"). A negative count is shown as its size with
/// "-" in front.
[[nodiscard]] std::string fileString(std::int64_t bytes);

} // namespace ByteCountFormatter
} // namespace vorn
