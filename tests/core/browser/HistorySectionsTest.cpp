/*
 * Covers how visits are grouped into days for a history list, and the small display rules around
 * that list. The fixture fixes the locale and the time zone, and berlin() turns wall-clock times
 * of that zone into stored moments, so the expected days do not depend on the machine. Most of the
 * care goes into days that are not 24 hours long. Grouping, headers and search all go through one
 * HistorySections object, while the rules for visibility and bookmarks are static.
 */
#include "core/browser/HistorySections.h"

#include "core/foundation/Hash.h"
#include "core/foundation/Uuid.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace vorn {
namespace {

using namespace std::chrono;

/// A moment given as Berlin wall-clock time (CET in winter, CEST in summer).
RecordDate berlin(int year, unsigned month, unsigned day, int hour, int minute, bool summer) {
    // The hour may go below zero and then falls on the day before in UTC: 00:05 in summer becomes
    // minus 2 hours plus 5 minutes, or 22:05 UTC of the previous day. The caller must pass the
    // right season, as nothing here looks up the clock change.
    const auto utc = sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) +
                     hours(hour - (summer ? 2 : 1)) + minutes(minute);
    return floor<microseconds>(utc);
}

// A fresh id for each visit keeps two visits with the same title and URL distinct.
HistoryEntry visit(std::string title, RecordDate date, std::string url = "http://127.0.0.1/page") {
    HistoryEntry entry;
    entry.id = makeUuidString();
    entry.url = std::move(url);
    entry.title = std::move(title);
    entry.date = date;
    return entry;
}

std::vector<std::string> titles(const HistorySection& section) {
    std::vector<std::string> found;
    for (const auto& row : section.items) {
        found.push_back(row.title);
    }
    return found;
}

class HistorySectionsTest : public ::testing::Test {
protected:
    HistorySections sections{"en_US", "Europe/Berlin"};
};

TEST_F(HistorySectionsTest, TodayYesterdayAndAnOlderDayHaveTheirHeaders) {
    const auto now = recordDateNow();
    const auto today = sections.startOfDay(now);
    // Noon of each day, whatever the time of the test run.
    const auto noon = [&](int daysAgo) { return sections.startOfDay(today - days(daysAgo) + hours(12)) + hours(12); };
    // noon() adds 12 hours before it looks up the start of the day, because going back by 24-hour
    // steps can miss a midnight. From 30 March 2026, 00:00, one step back is 23:00 on the 28th, as
    // the 29th has 23 hours; 12 hours more land on the 29th.
    const auto result = sections.sections(
        {visit("today", today + minutes(1)), visit("yesterday", noon(1)), visit("three days ago", noon(3))}, "");
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].header, "Today");
    EXPECT_EQ(result[1].header, "Yesterday");
    // The text depends on the day of the run, so it is compared with header() itself, and the next
    // check makes sure that it contains a year.
    EXPECT_EQ(result[2].header, sections.header(noon(3)));
    EXPECT_NE(result[2].header.find(", 20"), std::string::npos) << result[2].header; // a full date
    EXPECT_EQ(titles(result[2]), std::vector<std::string>{"three days ago"});
}

TEST_F(HistorySectionsTest, FullDatesAndDaysOfEveryLength) {
    EXPECT_EQ(sections.header(berlin(2026, 12, 28, 12, 0, false)), "Monday, December 28, 2026");
    struct Case {
        std::vector<HistoryEntry> visits;
        std::vector<std::vector<std::string>> days;
    };
    // Elapsed time cannot stand in for the calendar here. On 25 October "early" and "late" are
    // exactly 24 hours apart, 22:30 UTC to 22:30 UTC, and still share a day, while "early" on 29
    // March and "next" are less than 23 hours apart and do not.
    for (const auto& c : std::vector<Case>{
             // 00:05 and 23:50 of one day: one section, the evening first.
             {.visits = {visit("evening", berlin(2026, 6, 10, 23, 50, true)),
                         visit("night", berlin(2026, 6, 10, 0, 5, true)),
                         visit("day before", berlin(2026, 6, 9, 23, 59, true))},
             .days = {{"evening", "night"}, {"day before"}}},
             // The 23-hour day the clocks go forward and the 25-hour day they go back.
             {.visits = {visit("next", berlin(2026, 3, 30, 0, 10, true)),
                         visit("late", berlin(2026, 3, 29, 23, 30, true)),
                         visit("early", berlin(2026, 3, 29, 0, 30, false))},
             .days = {{"next"}, {"late", "early"}}},
             {.visits = {visit("next", berlin(2026, 10, 26, 0, 10, false)),
                         visit("late", berlin(2026, 10, 25, 23, 30, false)),
                         visit("early", berlin(2026, 10, 25, 0, 30, true))},
             .days = {{"next"}, {"late", "early"}}},
         }) {
        const auto result = sections.sections(c.visits, "");
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(result.size(), c.days.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(titles(result[i]), c.days[i]) << result[i].header;
        }
    }
    // The next day starts by the calendar, not 24 hours later.
    for (const auto& [when, length] : {std::pair{berlin(2026, 3, 29, 12, 0, true), hours(23)},
                                       std::pair{berlin(2026, 10, 25, 12, 0, false), hours(25)},
                                       std::pair{berlin(2026, 6, 10, 12, 0, true), hours(24)}}) {
        const auto start = sections.startOfDay(when);
        // Midnight on 29 March is 23:00 UTC of the 28th, and the next one is 22:00 UTC of the
        // 29th, which gives the 23 hours.
        EXPECT_EQ(sections.startOfNextDay(start) - start, length);
    }
    // Dates far from now still get a header.
    EXPECT_FALSE(sections.header(berlin(1969, 7, 20, 20, 17, false)).empty());
    // A 64-bit count of nanoseconds since 1970 ends in the year 2262, so this date needs a coarser
    // unit, such as the microseconds that berlin() returns.
    EXPECT_FALSE(sections.header(berlin(9999, 12, 31, 12, 0, false)).empty());
}

TEST_F(HistorySectionsTest, TheSearchIgnoresCaseAndDropsEmptyDays) {
    // The first visit matches "apple" through its URL alone and the second through its title, so
    // both fields have to be searched.
    const std::vector<HistoryEntry> visits{
        visit("Recipes", berlin(2026, 6, 10, 12, 0, true), "http://127.0.0.1/apple-pie"),
        visit("APPLE news", berlin(2026, 6, 10, 11, 0, true), "http://127.0.0.1/news"),
        visit("Weather", berlin(2026, 6, 9, 11, 0, true), "http://127.0.0.1/weather"),
        visit("\xC3\x84PFEL", berlin(2026, 6, 8, 11, 0, true), "http://127.0.0.1/x"),
    };
    const auto found = sections.sections(visits, "ApPlE");
    ASSERT_EQ(found.size(), 1u); // the 9th has no match and no section
    EXPECT_EQ(titles(found[0]), (std::vector<std::string>{"Recipes", "APPLE news"}));
    // The stored title begins with a capital letter outside ASCII, so folding the case byte by
    // byte for A to Z would not find it.
    ASSERT_EQ(sections.sections(visits, "\xC3\xA4pfel").size(), 1u); // "äpfel"
    EXPECT_TRUE(sections.sections(visits, "nothing").empty());
}

TEST_F(HistorySectionsTest, RowsWithEqualHashesStayApart) {
    // A birthday search finds two ids whose 32-bit hashes are equal in a few ten thousand tries.
    std::unordered_map<std::uint32_t, std::string> seen;
    std::string firstId;
    std::string secondId;
    // firstId doubles as the stop signal: it stays empty until two ids share a hash.
    for (int i = 0; firstId.empty(); ++i) {
        auto id = makeUuidString();
        // emplace() leaves an existing entry alone, so on a collision the iterator still points to
        // the earlier id.
        const auto [it, added] = seen.emplace(fnvHash32(id), id);
        if (!added) {
            firstId = it->second;
            secondId = id;
        }
    }
    ASSERT_EQ(fnvHash32(firstId), fnvHash32(secondId));
    // Title and URL are equal in both visits, and both fall on the same day, so the two rows end
    // up in one section.
    auto first = visit("a", berlin(2026, 6, 10, 12, 0, true));
    auto second = visit("a", berlin(2026, 6, 10, 11, 0, true));
    first.id = firstId;
    second.id = secondId;
    const auto result = sections.sections({first, second}, "");
    ASSERT_EQ(result.size(), 1u);
    ASSERT_EQ(result[0].items.size(), 2u);
    EXPECT_NE(result[0].items[0], result[0].items[1]);
}

TEST(HistoryListRulesTest, VisibilityAndSegments) {
    struct Case {
        bool hasRows;
        std::string search;
        PageListVisibility visibility;
    };
    // An empty list hides the search field as well, unless a search text is present. The field
    // must then stay, or the text that emptied the list could not be changed.
    for (const auto& c : std::vector<Case>{
             {.hasRows = false, .search = "", .visibility = {.listHidden = true, .searchHidden = true}},
             {.hasRows = false, .search = "x", .visibility = {.listHidden = true, .searchHidden = false}},
             {.hasRows = true, .search = "", .visibility = {.listHidden = false, .searchHidden = false}},
         }) {
        EXPECT_EQ(HistorySections::visibility(c.hasRows, c.search), c.visibility);
    }
    EXPECT_EQ(HistorySections::segmentFor(0), 0);
    EXPECT_EQ(HistorySections::segmentFor(1), 1);
    // A value beyond the known segments ends at 1 rather than being passed through as an index.
    EXPECT_EQ(HistorySections::segmentFor(7), 1);
    EXPECT_EQ(HistorySections::emptyText(0), "No history");
    EXPECT_EQ(HistorySections::emptyText(1), "No bookmarks");
    BookmarkEntry bookmark;
    bookmark.id = "b";
    bookmark.url = "http://127.0.0.1/Docs";
    bookmark.title = "Manual";
    // The title "Manual" does not contain the text, so the hit comes from "/Docs" in the URL, with
    // case ignored.
    EXPECT_EQ(HistorySections::bookmarkRows({bookmark}, "docs").size(), 1u);
    EXPECT_TRUE(HistorySections::bookmarkRows({bookmark}, "zzz").empty());
}

} // namespace
} // namespace vorn
