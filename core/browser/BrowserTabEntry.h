#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

/// The stored form of one open browser tab. A plain value; any thread.
struct BrowserTabEntry {
    /// Primary key: the tab's UUID text (see Uuid.h).
    std::string id;
    /// The absolute text of the tab's current URL; none when the tab has none (never "").
    std::optional<std::string> lastVisitedUrl;
    /// The tab's position among the tabs.
    std::int64_t orderNo = 0;

    bool operator==(const BrowserTabEntry&) const = default;
};

} // namespace vorn
