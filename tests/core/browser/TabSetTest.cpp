#include "core/browser/TabSet.h"

#include "core/foundation/Uuid.h"
#include "tests/core/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <vector>

namespace vorn {
namespace {

class TabSetTest : public testing::Test, protected test::DatabaseFixture {
protected:
    test::TemporaryDirectory settingsFolder;
    Settings settings{settingsFolder.path() / "settings.json"};
    BrowserTabEntryStore store{database};
    TabSet tabs{store, settings, Queue::makeSerial("tab records")};

    std::vector<std::int64_t> orders() const {
        std::vector<std::int64_t> result;
        for (const auto& tab : tabs.tabs().value()) {
            result.push_back(tab.orderNo);
        }
        return result;
    }
    std::vector<BrowserTabEntry> storedRows() {
        bool written = false;
        tabs.whenWritten([&written] { written = true; });
        EXPECT_TRUE(test::runUntil([&written] { return written; }));
        auto rows = store.all();
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.orderNo < b.orderNo; });
        return rows;
    }
    std::vector<std::string> openTabs(int count) {
        std::vector<std::string> ids;
        for (int index = 0; index < count; ++index) {
            ids.push_back(tabs.newTab());
        }
        return ids;
    }
};

TEST_F(TabSetTest, OrderNumbersGrowFromTheLargestAndAreNeverRenumberedByCloses) {
    tabs.finishRestore();
    const auto ids = openTabs(3);
    EXPECT_EQ(orders(), (std::vector<std::int64_t>{1, 2, 3}));
    tabs.close(ids[0]);
    tabs.close(ids[2]);
    tabs.newTab();
    EXPECT_EQ(orders(), (std::vector<std::int64_t>{2, 3}));
}

TEST_F(TabSetTest, ClosingTheSelectedTabSelectsTheOneAfterItInTheOrder) {
    struct Case {
        const char* name;
        int open;
        int closed;   // index among the tabs opened
        int selected; // index of the tab selected before the close
        std::optional<int> expected;
    };
    const std::vector<Case> cases = {
        {.name = "third of five", .open = 5, .closed = 2, .selected = 2, .expected = 3},
        {.name = "the last", .open = 5, .closed = 4, .selected = 4, .expected = 3},
        {.name = "not selected", .open = 5, .closed = 1, .selected = 3, .expected = std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabs.closeAll();
        const auto before = tabs.tabs().value();
        auto ids = openTabs(c.open);
        tabs.close(before.front().id);
        ASSERT_TRUE(tabs.select(ids[c.selected]));
        const auto change = tabs.close(ids[c.closed]);
        EXPECT_EQ(change.closed, std::vector<std::string>{ids[c.closed]});
        EXPECT_FALSE(change.opened);
        EXPECT_EQ(change.select, c.expected ? std::optional(ids[*c.expected]) : std::nullopt);
        EXPECT_FALSE(tabs.contains(ids[c.closed]));
    }
}

TEST_F(TabSetTest, ClosingTheOnlyTabOrAllOpensANewOneToSelect) {
    const std::string only = tabs.newTab();
    ASSERT_TRUE(tabs.select(only));
    const auto change = tabs.close(only);
    ASSERT_TRUE(change.opened);
    EXPECT_EQ(change.select, change.opened);
    EXPECT_EQ(tabs.count(), 1U);
    EXPECT_FALSE(tabs.currentId()) << "the closed tab no longer counts as shown";

    openTabs(2);
    const auto all = tabs.closeAll();
    EXPECT_EQ(all.closed.size(), 3U);
    ASSERT_TRUE(all.opened);
    EXPECT_EQ(tabs.sortedByOrderNo().front().id, *all.opened);
    EXPECT_EQ(tabs.sortedByOrderNo().front().orderNo, 1);
}

TEST_F(TabSetTest, CloseOthersKeepsOnlyTheSelectedTab) {
    const auto ids = openTabs(4);
    ASSERT_TRUE(tabs.select(ids[2]));
    const auto change = tabs.closeOthers();
    EXPECT_EQ(change.closed, (std::vector<std::string>{ids[0], ids[1], ids[3]}));
    EXPECT_FALSE(change.opened);
    ASSERT_EQ(tabs.count(), 1U);
    EXPECT_TRUE(tabs.contains(ids[2]));

    // A selection that names no open tab keeps none.
    ASSERT_TRUE(tabs.select(makeUuidString()));
    const auto none = tabs.closeOthers();
    EXPECT_EQ(none.closed, std::vector<std::string>{ids[2]});
    EXPECT_TRUE(none.opened);
}

TEST_F(TabSetTest, SelectingRemembersTheTabAndTheShownTabAgainDoesNothing) {
    const auto ids = openTabs(2);
    const auto first = tabs.select(ids[0]);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->shown);
    EXPECT_FALSE(first->previous);
    const auto second = tabs.select(ids[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->previous, ids[0]);
    EXPECT_EQ(settings.string(SettingsKey::lastViewedBrowserTab), ids[1]);
    EXPECT_EQ(tabs.selectedId().value(), ids[1]);

    settings.remove(SettingsKey::lastViewedBrowserTab);
    EXPECT_FALSE(tabs.select(ids[1]));
    EXPECT_FALSE(settings.hasValue(SettingsKey::lastViewedBrowserTab)) << "not even remembered again";

    const std::string closed = makeUuidString();
    const auto unknown = tabs.select(closed);
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->shown);
    EXPECT_EQ(tabs.selectedId().value(), closed);
    EXPECT_EQ(tabs.currentId(), ids[1]);
}

TEST_F(TabSetTest, TheFirstSelectionIsTheRememberedOpenTabElseTheLowestOrder) {
    EXPECT_FALSE(tabs.firstSelection(std::nullopt));
    const std::string high = makeUuidString();
    const std::string low = makeUuidString();
    store.replaceAll({{.id = high, .lastVisitedUrl = std::nullopt, .orderNo = 7},
                      {.id = low, .lastVisitedUrl = std::nullopt, .orderNo = -3}});
    tabs.restore();
    struct Case {
        std::optional<std::string> remembered;
        std::string expected;
    };
    std::string lowerHigh = high;
    std::transform(lowerHigh.begin(), lowerHigh.end(), lowerHigh.begin(), ::tolower);
    const std::vector<Case> cases = {
        {.remembered = high, .expected = high},
        {.remembered = lowerHigh, .expected = high},
        {.remembered = std::nullopt, .expected = low},
        {.remembered = "junk", .expected = low},
        {.remembered = makeUuidString(), .expected = low},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tabs.firstSelection(c.remembered), c.expected) << c.remembered.value_or("(none)");
    }
}

TEST_F(TabSetTest, CountTextStopsAt99) {
    const std::vector<std::pair<std::size_t, std::string>> cases = {{0, "0"}, {1, "1"}, {99, "99"}, {100, "99+"}};
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(TabSet::countText(count), text);
    }
}

TEST_F(TabSetTest, TheRestoreSkipsJunkIdsDropsBadUrlsAndIsWrittenOnceItEnds) {
    const std::string five = makeUuidString();
    const std::string negative = makeUuidString();
    const std::string zero = makeUuidString();
    store.replaceAll({
        {.id = five, .lastVisitedUrl = "http://127.0.0.1:1/five.html", .orderNo = 5},
        {.id = negative, .lastVisitedUrl = "not a url", .orderNo = -1},
        {.id = zero, .lastVisitedUrl = std::nullopt, .orderNo = 0},
        {.id = "junk", .lastVisitedUrl = "http://127.0.0.1:1/junk.html", .orderNo = 2},
    });
    const auto restored = tabs.restore();
    EXPECT_EQ(restored.size(), 3U);
    EXPECT_EQ(orders(), (std::vector<std::int64_t>{-1, 0, 5}));
    EXPECT_EQ(tabs.sortedByOrderNo()[0].lastVisitedUrl, std::nullopt);
    EXPECT_EQ(store.all().size(), 4U) << "nothing is written while restoring";

    tabs.finishRestore();
    const auto rows = storedRows();
    EXPECT_EQ(rows, (std::vector<BrowserTabEntry>{
                        {.id = negative, .lastVisitedUrl = std::nullopt, .orderNo = -1},
                        {.id = zero, .lastVisitedUrl = std::nullopt, .orderNo = 0},
                        {.id = five, .lastVisitedUrl = "http://127.0.0.1:1/five.html", .orderNo = 5},
                    }));
    tabs.newTab();
    EXPECT_EQ(orders().back(), 6);
}

TEST_F(TabSetTest, OrderNumbersAtThe64BitLimitAreRenumberedInOrderInsteadOfOverflowing) {
    const std::string top = makeUuidString();
    const std::string bottom = makeUuidString();
    store.replaceAll(
        {{.id = top, .lastVisitedUrl = std::nullopt, .orderNo = std::numeric_limits<std::int64_t>::max()},
         {.id = bottom, .lastVisitedUrl = std::nullopt, .orderNo = std::numeric_limits<std::int64_t>::min()}});
    tabs.restore();
    tabs.finishRestore();
    const std::string added = tabs.newTab();
    const auto sorted = tabs.sortedByOrderNo();
    ASSERT_EQ(sorted.size(), 3U);
    EXPECT_EQ(sorted[0].id, bottom);
    EXPECT_EQ(sorted[1].id, top);
    EXPECT_EQ(sorted[2].id, added);
    EXPECT_EQ(orders(), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(TabSetTest, EveryChangeAndUrlUpdateReachesTheRecordsAndTheyAreNeverSeenEmpty) {
    tabs.finishRestore();
    std::atomic<int> emptyReads{0};
    std::atomic<int> writes{0};
    auto listening = database->addChangeListener(RecordKind::browserTabEntry, [&](RecordKinds) {
        ++writes;
        if (store.all().empty()) {
            ++emptyReads;
        }
    });
    const auto ids = openTabs(3);
    tabs.updateUrl(ids[1], "http://127.0.0.1:1/b.html");
    tabs.close(ids[0]);
    tabs.updateUrl(ids[2], "http://127.0.0.1:1/c.html");
    tabs.updateUrl(ids[2], std::nullopt);
    tabs.updateUrl(makeUuidString(), "http://127.0.0.1:1/none.html");
    EXPECT_EQ(storedRows(), (std::vector<BrowserTabEntry>{
                                {.id = ids[1], .lastVisitedUrl = "http://127.0.0.1:1/b.html", .orderNo = 2},
                                {.id = ids[2], .lastVisitedUrl = std::nullopt, .orderNo = 3},
                            }));
    tabs.closeAll();
    EXPECT_EQ(storedRows().size(), 1U);
    listening.dispose();
    EXPECT_GT(writes.load(), 5);
    EXPECT_EQ(emptyReads.load(), 0);
}

} // namespace
} // namespace vorn
