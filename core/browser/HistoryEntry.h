#pragma once

#include "core/store/RecordDate.h"

#include <string>

namespace vorn {

/// The stored form of one visited page. A plain value; any thread.
struct HistoryEntry {
    /// Primary key: a new UUID text, made when the visit is recorded (see Uuid.h).
    std::string id;
    /// The absolute text of the page's URL.
    std::string url;
    /// The page's title, or its host, or its URL text.
    std::string title;
    /// When the page finished loading; the moment the value is made.
    RecordDate date = recordDateNow();

    bool operator==(const HistoryEntry&) const = default;
};

} // namespace vorn
