/*
 * Runs the bookmark, history and browser tab stores against one real database and checks what
 * comes back through their queries. Records are built with chosen dates, since the order of lists,
 * the suggestions and the day ranges depend on them. Some tests go around the stores with plain
 * SQL, either to count rows or to plant values that the stores would not write themselves.
 */
#include "core/browser/BookmarkEntryStore.h"
#include "core/browser/BrowserTabEntryStore.h"
#include "core/browser/HistoryEntryStore.h"

#include "core/foundation/Uuid.h"
#include "tests/core/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vorn {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;

// A fixed moment, 15 March 2024 at 12:00 UTC, keeps the expected orders and day limits independent
// of when the tests run.
const RecordDate NOON = RecordDate(std::chrono::sys_days(std::chrono::year(2024) / 3 / 15)) + hours(12);

// Every call makes a new id, so two pages with the same address, title and date are still
// different records.
template <typename Entry> Entry page(std::string url, std::string title, RecordDate date) {
    Entry entry;
    entry.id = makeUuidString();
    entry.url = std::move(url);
    entry.title = std::move(title);
    entry.date = date;
    return entry;
}

// Keeps the order of the entries, so comparing titles also checks the sorting.
template <typename Entry> std::vector<std::string> titles(const std::vector<Entry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.title);
    }
    return result;
}

// The fixture is a base class, so its database exists before the three stores are built from it
// and outlives them.
class BrowserRecordsTest : public testing::Test, protected test::DatabaseFixture {
protected:
    BookmarkEntryStore bookmarks{database};
    HistoryEntryStore history{database};
    BrowserTabEntryStore tabs{database};
};

TEST_F(BrowserRecordsTest, FreshRecordsHoldTheirDefaults) {
    // A fresh record is dated with the current time, which can't be compared exactly, so two
    // readings of the clock enclose it.
    const RecordDate before = recordDateNow();
    const BookmarkEntry bookmark;
    const HistoryEntry visit;
    const RecordDate after = recordDateNow();
    EXPECT_TRUE(bookmark.id.empty() && bookmark.url.empty() && bookmark.title.empty());
    EXPECT_TRUE(visit.id.empty() && visit.url.empty() && visit.title.empty());
    EXPECT_TRUE(bookmark.date >= before && bookmark.date <= after);
    EXPECT_TRUE(visit.date >= before && visit.date <= after);
    const BrowserTabEntry tab;
    EXPECT_TRUE(tab.id.empty());
    EXPECT_FALSE(tab.lastVisitedUrl);
    EXPECT_EQ(tab.orderNo, 0);
}

TEST_F(BrowserRecordsTest, BookmarksAreListedNewestFirstAndRenamingMovesOneToTheTopWithANewId) {
    const auto old = page<BookmarkEntry>("http://old.test/", "Old", NOON - hours(48));
    const auto middle = page<BookmarkEntry>("http://middle.test/", "Middle", NOON - hours(24));
    const auto recent = page<BookmarkEntry>("http://recent.test/", "Recent", NOON);
    // Added in neither date order, so the expected list can only come from sorting by date.
    bookmarks.add(middle);
    bookmarks.add(recent);
    bookmarks.add(old);
    EXPECT_EQ(bookmarks.allNewestFirst(), (std::vector<BookmarkEntry>{recent, middle, old}));
    EXPECT_EQ(bookmarks.count(), 3);

    const RecordDate before = recordDateNow();
    // An empty title is a valid new name and not a refusal. The record keeps its address but gets
    // a new id and the current date, which puts it above the one dated NOON.
    const auto renamed = bookmarks.rename(old.id, "");
    ASSERT_TRUE(renamed);
    EXPECT_NE(renamed->id, old.id);
    EXPECT_TRUE(isUuidString(renamed->id));
    EXPECT_EQ(renamed->url, old.url);
    EXPECT_EQ(renamed->title, "");
    EXPECT_GE(renamed->date, before);
    EXPECT_EQ(bookmarks.allNewestFirst(), (std::vector<BookmarkEntry>{*renamed, recent, middle}));

    // The old id went away with the renaming, so a second renaming through it finds nothing and
    // must not create a record.
    EXPECT_FALSE(bookmarks.rename(old.id, "Again"));
    EXPECT_EQ(bookmarks.count(), 3);
}

TEST_F(BrowserRecordsTest, DeletingARecordThatIsGoneDoesNothing) {
    const auto visit = page<HistoryEntry>("http://a.test/", "A", NOON);
    // The same date as the first visit, so that the removal has to go by id.
    const auto other = page<HistoryEntry>("http://b.test/", "B", NOON);
    history.add(visit);
    history.add(other);
    const auto bookmark = page<BookmarkEntry>("http://a.test/", "A", NOON);
    bookmarks.add(bookmark);

    EXPECT_TRUE(history.remove(visit.id));
    EXPECT_FALSE(history.remove(visit.id));
    EXPECT_EQ(history.allNewestFirst(), std::vector<HistoryEntry>{other});
    EXPECT_TRUE(bookmarks.remove(bookmark.id));
    EXPECT_FALSE(bookmarks.remove(bookmark.id));
    EXPECT_EQ(bookmarks.count(), 0);

    history.removeAll();
    EXPECT_EQ(history.count(), 0);
}

TEST_F(BrowserRecordsTest, SuggestionsMatchTitleOrUrlIgnoringCaseWithTheTextAsAPlainArgument) {
    // The index is added as hours below, so later titles are newer: "plain", at index 6, is the
    // newest of the seven.
    const std::vector<std::string> stored = {
        "Äpfel und Birnen", "Straße", "100% cotton", "snake_case", "snakeXcase", "Σίσυφος", "plain",
    };
    for (std::size_t index = 0; index < stored.size(); ++index) {
        history.add(page<HistoryEntry>("http://site.test/" + std::to_string(index), stored[index],
                                       NOON + hours(static_cast<int>(index))));
    }
    // Its address does not contain "site.test", which keeps it out of the counts further down. It
    // can be found by address only, as its title says.
    history.add(page<HistoryEntry>("http://Example.TEST/apple", "url only", NOON - hours(1)));

    // Matching folds case beyond ASCII: ß equals SS, and the closing ς equals Σ. The characters %
    // and _ are wildcards in an SQL LIKE pattern but must stand for themselves here; otherwise "_"
    // would also find "snakeXcase". The quoted SQL fragment is just text that no record contains.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"ÄPFEL", {"Äpfel und Birnen"}},
        {"STRASSE", {"Straße"}},
        {"%", {"100% cotton"}},
        {"_", {"snake_case"}},
        {"ΣΊΣΥΦΟΣ", {"Σίσυφος"}},
        {"example.test/APPLE", {"url only"}},
        {"' OR 1=1 --", {}},
        {"absent", {}},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(titles(history.matching(typed)), expected) << typed;
    }

    // Only the three newest of the matches.
    EXPECT_EQ(titles(history.matching("site.test")), (std::vector<std::string>{"plain", "Σίσυφος", "snakeXcase"}));
    // The second argument replaces the limit of three, so all seven "site.test" pages come back.
    EXPECT_EQ(history.matching("site.test", 100).size(), stored.size());

    bookmarks.add(page<BookmarkEntry>("http://b.test/", "ÄPFEL", NOON));
    EXPECT_EQ(titles(bookmarks.matching("äpfel")), std::vector<std::string>{"ÄPFEL"});
}

TEST_F(BrowserRecordsTest, DayRangeHoldsItsStartButNotItsEnd) {
    // The range is one whole day, from 00:00 on 15 March up to 00:00 on 16 March.
    const RecordDate start = NOON - hours(12);
    const RecordDate end = start + hours(24);
    // One microsecond on either side of a limit decides whether a page belongs, so dates must be
    // stored without rounding to milliseconds or seconds.
    history.add(page<HistoryEntry>("http://x.test/", "before", start - microseconds(1)));
    history.add(page<HistoryEntry>("http://x.test/", "at start", start));
    history.add(page<HistoryEntry>("http://x.test/", "evening", end - hours(3)));
    history.add(page<HistoryEntry>("http://x.test/", "last moment", end - microseconds(1)));
    history.add(page<HistoryEntry>("http://x.test/", "at end", end));

    // The page dated exactly at the end belongs to the next day. If both limits were included, it
    // would be listed on two days.
    EXPECT_EQ(titles(history.between(start, end)), (std::vector<std::string>{"last moment", "evening", "at start"}));
    EXPECT_TRUE(history.between(end + hours(1), end + hours(2)).empty());
}

TEST_F(BrowserRecordsTest, ObservedHistoryFollowsChangesAndIgnoresOtherKinds) {
    std::vector<std::vector<std::string>> deliveries;
    auto subscription = history.observeAllNewestFirst(Queue::main()).subscribe([&](const auto& entries) {
        deliveries.push_back(titles(entries));
    });
    // The test runs on the queue it subscribes with, so the first result has arrived by the time
    // subscribe returns.
    ASSERT_EQ(deliveries.size(), 1U);

    bookmarks.add(page<BookmarkEntry>("http://b.test/", "bookmark", NOON));
    history.add(page<HistoryEntry>("http://a.test/", "first", NOON));
    history.add(page<HistoryEntry>("http://a.test/", "second", NOON + hours(1)));
    // Waits for the final list and not for a number of deliveries, since how many come in between
    // is not what is checked.
    ASSERT_TRUE(test::runUntil([&] { return deliveries.back() == std::vector<std::string>{"second", "first"}; }));
    for (const auto& delivered : deliveries) {
        EXPECT_EQ(std::count(delivered.begin(), delivered.end(), "bookmark"), 0);
    }
    // The handler refers to a local list, so it is detached before that list goes away.
    subscription.dispose();
}

TEST_F(BrowserRecordsTest, TabSetIsReplacedWholeAndAnAbsentUrlStaysAbsent) {
    const BrowserTabEntry first{makeUuidString(), "http://a.test/", 0};
    const BrowserTabEntry blank{makeUuidString(), std::nullopt, 1};
    tabs.replaceAll({first, blank});
    auto stored = tabs.all();
    // Sorted by orderNo first, so that the comparison does not depend on the order in which the
    // store returns the tabs.
    std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.orderNo < b.orderNo; });
    EXPECT_EQ(stored, (std::vector<BrowserTabEntry>{first, blank}));
    // An absent address must be stored as NULL; an empty text would read back as an address.
    EXPECT_EQ(selectNumber("SELECT count(*) FROM BrowserTabEntry WHERE lastVisitedUrl IS NULL"), 1);

    EXPECT_TRUE(tabs.updateUrl(first.id, std::nullopt));
    EXPECT_TRUE(tabs.updateUrl(blank.id, "http://b.test/"));
    // Updating an unknown id reports false and adds no tab, so the count stays at two.
    EXPECT_FALSE(tabs.updateUrl(makeUuidString(), "http://c.test/"));
    EXPECT_EQ(selectNumber("SELECT count(*) FROM BrowserTabEntry"), 2);

    const BrowserTabEntry only{first.id, "http://d.test/", 0};
    // The same id twice in one set ends as a single tab instead of failing, and the tabs of the
    // earlier set are gone.
    tabs.replaceAll({only, only});
    EXPECT_EQ(tabs.all(), std::vector<BrowserTabEntry>{only});
    tabs.replaceAll({});
    EXPECT_TRUE(tabs.all().empty());
}

TEST_F(BrowserRecordsTest, PagesEditedByHandReadAsTheirDefaults) {
    // SQLite lets a column hold a value of another type. Expected here: a NULL or a blob in a text
    // field reads as empty, the number 5 as "5", a word in the date column as the default date,
    // and a word in orderNo as 0. The tab's id is kept although it is no UUID.
    editByHand("INSERT INTO HistoryEntry (id, url, title, date) VALUES (NULL, 5, X'41', 'yesterday');"
               "INSERT INTO BrowserTabEntry (id, lastVisitedUrl, orderNo) VALUES ('not a uuid', X'00', 'first');");
    const auto visits = history.allNewestFirst();
    ASSERT_EQ(visits.size(), 1U);
    EXPECT_EQ(visits[0].id, "");
    EXPECT_EQ(visits[0].url, "5");
    EXPECT_EQ(visits[0].title, "");
    EXPECT_EQ(visits[0].date, RecordDate());
    EXPECT_EQ(tabs.all(), (std::vector<BrowserTabEntry>{{"not a uuid", std::nullopt, 0}}));
}

} // namespace
} // namespace vorn
