#pragma once

#include "core/store/RecordDate.h"

#include <string>

namespace vorn {

/// The stored form of one bookmark. A plain value; any thread.
struct BookmarkEntry {
    /// Primary key: a new UUID text, made with the bookmark (see Uuid.h). A bookmark given
    /// a new title becomes a new record with a new id.
    std::string id;
    /// The absolute text of the bookmarked URL.
    std::string url;
    std::string title;
    /// When the bookmark was made (or last given a new title); the moment the value is made.
    RecordDate date = recordDateNow();

    bool operator==(const BookmarkEntry&) const = default;
};

} // namespace vorn
