#include "core/browser/TabGrid.h"

#include "core/foundation/Uuid.h"
#include "tests/core/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace vorn {
namespace {

using Orders = std::map<std::string, std::int64_t>;

std::vector<BrowserTab> tabsWith(const Orders& orders) {
    std::vector<BrowserTab> tabs;
    for (const auto& [id, order] : orders) {
        tabs.push_back({.id = id, .orderNo = order, .lastVisitedUrl = std::nullopt});
    }
    return tabs;
}

Orders ordersOf(const std::vector<BrowserTab>& tabs) {
    Orders orders;
    for (const auto& tab : tabs) {
        orders[tab.id] = tab.orderNo;
    }
    return orders;
}

std::string orderText(const std::vector<BrowserTab>& tabs) {
    std::string text;
    for (const auto& tab : TabGrid::cards(tabs)) {
        text += tab.id;
    }
    return text;
}

TEST(TabGridTest, CardSizesFollowTheViewWidth) {
    EXPECT_EQ(TabGrid::cardSize(390, 2), (TabGrid::CardSize{.width = 180, .height = 1.16 * 180}));
    const auto wide = TabGrid::cardSize(1024);
    EXPECT_DOUBLE_EQ(wide.width, 328);
    EXPECT_DOUBLE_EQ(wide.height, 380.48);
}

TEST(TabGridTest, SiteTextsPreferTheTitleThenTheHost) {
    struct Case {
        std::string title;
        std::optional<std::string> current;
        std::optional<std::string> last;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{
             {.title = "Report", .current = "http://a.test/", .last = "http://a.test/", .text = "Report"},
             {.title = "", .current = std::nullopt, .last = std::nullopt, .text = "New tab"},
             {.title = "", .current = "http://www.shop.test/x", .last = "http://old.test/", .text = "www.shop.test"},
             {.title = "", .current = std::nullopt, .last = "http://old.test/", .text = "old.test"},
             {.title = "", .current = std::nullopt, .last = "about:blank", .text = ""},
             {.title = "<b>x</b>\nline", .current = std::nullopt, .last = std::nullopt, .text = "<b>x</b>\nline"},
         }) {
        EXPECT_EQ(TabGrid::siteText(c.title, c.current, c.last), c.text);
    }
}

TEST(TabGridTest, DropsReorderAsTheExamplesShow) {
    const Orders abcd{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}};
    struct Case {
        std::string source;
        std::string destination;
        Orders orders;
        std::string order;
    };
    for (const auto& c : std::vector<Case>{
             {.source = "D", .destination = "B", .orders = {{"A", 1}, {"B", 3}, {"C", 4}, {"D", 2}}, .order = "ADBC"},
             {.source = "B", .destination = "D", .orders = {{"A", 0}, {"B", 4}, {"C", 2}, {"D", 3}}, .order = "ACDB"},
             {.source = "C", .destination = "D", .orders = {{"A", 0}, {"B", 1}, {"C", 4}, {"D", 3}}, .order = "ABDC"},
             // Onto itself: every number up to it moves down by one, the order stays.
             {.source = "B", .destination = "B", .orders = {{"A", 0}, {"B", 2}, {"C", 3}, {"D", 4}}, .order = "ABCD"},
         }) {
        const auto dropped = TabGrid::dropOrder(tabsWith(abcd), c.source, c.destination);
        ASSERT_TRUE(dropped) << c.source << c.destination;
        EXPECT_EQ(ordersOf(*dropped), c.orders) << c.source << " onto " << c.destination;
        EXPECT_EQ(orderText(*dropped), c.order);
    }
    EXPECT_FALSE(TabGrid::dropOrder(tabsWith(abcd), "X", "B")); // a source from elsewhere
    EXPECT_FALSE(TabGrid::dropOrder(tabsWith(abcd), "A", "Z"));
}

TEST(TabGridTest, RandomDropsKeepNumbersDistinctAndTheOthersInOrder) {
    std::mt19937 random(20261231);
    auto tabs = tabsWith({{"a", -3}, {"b", 0}, {"c", 1}, {"d", 7}, {"e", 8}, {"f", 40}});
    for (int round = 0; round < 500; ++round) {
        const auto before = TabGrid::cards(tabs);
        const auto& source = before[random() % before.size()].id;
        const auto& destination = before[random() % before.size()].id;
        const auto dropped = TabGrid::dropOrder(tabs, source, destination);
        ASSERT_TRUE(dropped);
        const auto after = TabGrid::cards(*dropped);
        std::set<std::int64_t> numbers;
        for (const auto& tab : after) {
            numbers.insert(tab.orderNo);
        }
        ASSERT_EQ(numbers.size(), after.size()) << "round " << round;
        std::string othersBefore;
        std::string othersAfter;
        for (const auto& tab : before) {
            othersBefore += tab.id == source ? "" : tab.id;
        }
        for (const auto& tab : after) {
            othersAfter += tab.id == source ? "" : tab.id;
        }
        ASSERT_EQ(othersBefore, othersAfter);
        // The source lands where the destination card stood.
        const auto at = std::find_if(before.begin(), before.end(), [&](const auto& t) { return t.id == destination; });
        ASSERT_EQ(after[static_cast<std::size_t>(at - before.begin())].id, source);
        tabs = *dropped;
    }
}

TEST(TabGridTest, NumbersAtTheLimitAreRenumberedBeforeADrop) {
    const auto max = std::numeric_limits<std::int64_t>::max();
    const auto dropped = TabGrid::dropOrder(tabsWith({{"A", 1}, {"B", max - 1}, {"C", max}}), "A", "C");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(ordersOf(*dropped), (Orders{{"A", 3}, {"B", 1}, {"C", 2}}));
}

TEST(TabGridTest, ScrollTargetIsTheSelectedCard) {
    std::vector<BrowserTab> tabs;
    for (int i = 1; i <= 30; ++i) {
        tabs.push_back({.id = "T" + std::to_string(i), .orderNo = i, .lastVisitedUrl = std::nullopt});
    }
    EXPECT_EQ(TabGrid::scrollTarget(TabGrid::cards(tabs), "T25"), std::optional<std::size_t>(24));
    EXPECT_FALSE(TabGrid::scrollTarget(TabGrid::cards(tabs), "not a tab"));
    EXPECT_FALSE(TabGrid::scrollTarget(TabGrid::cards(tabs), ""));
}

class TabGridDropTest : public testing::Test, protected test::DatabaseFixture {
protected:
    test::TemporaryDirectory settingsFolder;
    Settings settings{settingsFolder.path() / "settings.json"};
    BrowserTabEntryStore store{database};
    TabSet tabs{store, settings, Queue::makeSerial("tab records")};
};

TEST_F(TabGridDropTest, ADropIsPublishedAndStoredOnce) {
    tabs.restore();
    tabs.finishRestore();
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back(tabs.newTab());
    }
    int published = 0;
    const auto subscription = tabs.tabs().subscribe([&](const auto&) { ++published; });
    published = 0;
    ASSERT_TRUE(TabGrid::performTabDrop(tabs, ids[3], ids[1]));
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(TabGrid::performTabDrop(tabs, ids[3], std::nullopt)); // past the last card
    EXPECT_FALSE(TabGrid::performTabDrop(tabs, makeUuidString(), ids[1]));
    EXPECT_EQ(published, 1);
    tabs.waitUntilWritten();
    std::map<std::string, std::int64_t> stored;
    for (const auto& row : store.all()) {
        stored[row.id] = row.orderNo;
    }
    EXPECT_EQ(stored, (Orders{{ids[0], 1}, {ids[1], 3}, {ids[2], 4}, {ids[3], 2}}));
}

} // namespace
} // namespace vorn
