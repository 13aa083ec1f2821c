#pragma once

#include "core/browser/BookmarkEntry.h"
#include "core/browser/HistoryEntry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// One row of the history or bookmarks list. Rows are told apart by their whole id (a
/// 32-bit hash of it would let two rows pass for one).
struct PageRow {
    std::string id;
    std::string url;
    std::string title;
    bool operator==(const PageRow&) const = default;
};

/// One day of history: its header ("Today", "Yesterday", "Monday, December 28, 2026")
/// and its visits, newest first.
struct HistorySection {
    std::string header;
    std::vector<PageRow> items;
    bool operator==(const HistorySection&) const = default;
};

/// What the list, the search field and the empty text show.
struct PageListVisibility {
    bool listHidden = false;
    bool searchHidden = false;
    bool operator==(const PageListVisibility&) const = default;
};

/// The history and bookmarks lists without their widgets: days by the calendar of a
/// given time zone, their headers in a given locale, the search filter (case folded) and
/// the visibility rules. Not thread-safe; one per screen, main queue.
class HistorySections {
public:
    /// `locale` as ICU names it ("en_US"); `timeZone` an Olson name ("Europe/Berlin").
    HistorySections(const std::string& locale, const std::string& timeZone);
    ~HistorySections();
    HistorySections(const HistorySections&) = delete;
    HistorySections& operator=(const HistorySections&) = delete;

    /// The user's locale and time zone.
    [[nodiscard]] static std::unique_ptr<HistorySections> forUser();

    /// The visits `newestFirst` grouped by day, newest day first, each day's visits
    /// newest first, keeping only those whose URL or title contains `search` (case
    /// ignored); a day left without visits has no section. One pass over the list.
    [[nodiscard]] std::vector<HistorySection> sections(const std::vector<HistoryEntry>& newestFirst,
                                                       std::string_view search) const;
    /// The bookmarks that match `search`, in the order given.
    [[nodiscard]] static std::vector<PageRow> bookmarkRows(const std::vector<BookmarkEntry>& newestFirst,
                                                           std::string_view search);

    /// The header of the day that `date` falls in.
    [[nodiscard]] std::string header(RecordDate date) const;
    /// The start of the calendar day of `date`.
    [[nodiscard]] RecordDate startOfDay(RecordDate date) const;
    /// The start of the calendar day after the one that starts at `dayStart`.
    [[nodiscard]] RecordDate startOfNextDay(RecordDate dayStart) const;

    /// A list shows nothing when it has no rows; the search field stays while a search is
    /// typed, so it can be changed.
    [[nodiscard]] static PageListVisibility visibility(bool hasRows, std::string_view search);
    /// The segment a stored "historyTabIndex" selects: 0 history, anything else bookmarks.
    [[nodiscard]] static int segmentFor(std::int64_t stored) { return stored == 0 ? 0 : 1; }
    /// The text shown when a segment's list is empty.
    [[nodiscard]] static const std::string& emptyText(int segment);

private:
    struct Icu;
    std::unique_ptr<Icu> m_icu;
};

} // namespace vorn
