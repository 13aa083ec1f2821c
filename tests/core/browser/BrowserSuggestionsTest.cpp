#include "core/browser/BrowserSuggestions.h"

#include "core/foundation/Uuid.h"
#include "tests/core/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

using std::chrono::hours;

class BrowserSuggestionsTest : public testing::Test, protected test::DatabaseFixture {
protected:
    HistoryEntryStore history{database};
    BookmarkEntryStore bookmarks{database};
    BrowserSuggestions list{history, bookmarks};

    template <typename Store, typename Entry = std::decay_t<decltype(std::declval<Store>().allNewestFirst().front())>>
    void addPage(Store& store, std::string url, std::string title, int hoursAgo) {
        Entry entry;
        entry.id = makeUuidString();
        entry.url = std::move(url);
        entry.title = std::move(title);
        entry.date = recordDateNow() - hours(hoursAgo);
        store.add(entry);
    }

    std::vector<std::string> titles(std::size_t section) const {
        std::vector<std::string> result;
        for (std::size_t row = 0; row < list.rowCount(section); ++row) {
            result.push_back(list.item(section, row)->title);
        }
        return result;
    }
};

TEST_F(BrowserSuggestionsTest, TheThreeNewestMatchesFormSectionsOnlyWhenNonEmpty) {
    for (int index = 1; index <= 5; ++index) {
        addPage(history, "http://news.test/" + std::to_string(index), "News " + std::to_string(index), index);
    }
    addPage(history, "http://untitled.test/news", "", 0);
    addPage(bookmarks, "http://other.test/", "Weather", 1);

    list.updateMatches("NEWS");
    ASSERT_EQ(list.sectionCount(), 1U);
    EXPECT_EQ(list.section(0), BrowserSuggestionSection::history);
    EXPECT_EQ(list.headerTitle(0), "History");
    EXPECT_EQ(titles(0), (std::vector<std::string>{"http://untitled.test/news", "News 1", "News 2"}));
    EXPECT_EQ(list.item(0, 0)->url, "http://untitled.test/news");
    EXPECT_FALSE(list.section(1));
    EXPECT_FALSE(list.headerTitle(1));
    EXPECT_FALSE(list.item(0, 3));

    list.setSearchSuggestions({"news today"});
    list.updateMatches("weather");
    ASSERT_EQ(list.sectionCount(), 2U) << "web suggestions stay until a fresh answer";
    EXPECT_EQ(list.section(0), BrowserSuggestionSection::suggestions);
    EXPECT_EQ(list.section(1), BrowserSuggestionSection::bookmarks);
    EXPECT_EQ(list.headerTitle(1), "Bookmarks");

    list.clear();
    EXPECT_EQ(list.sectionCount(), 0U);
    EXPECT_FALSE(list.headerTitle(0));
}

TEST_F(BrowserSuggestionsTest, AnAnswerIsAppliedOnlyWhileItsTextIsStillBeingEdited) {
    struct Case {
        const char* name;
        std::string current;
        bool editing;
        bool applied;
    };
    const std::vector<Case> cases = {
        {.name = "same text", .current = "abc", .editing = true, .applied = true},
        {.name = "same after trimming", .current = "\tabc \n", .editing = true, .applied = true},
        {.name = "one more character", .current = "abcd", .editing = true, .applied = false},
        {.name = "editing ended", .current = "abc", .editing = false, .applied = false},
    };
    for (const auto& c : cases) {
        list.clear();
        EXPECT_EQ(list.applySearchSuggestions("abc", {"abc 1"}, c.current, c.editing), c.applied) << c.name;
        EXPECT_EQ(list.sectionCount(), c.applied ? 1U : 0U) << c.name;
    }
}

TEST_F(BrowserSuggestionsTest, RowSymbolsFollowTheUrlAndSection) {
    const BrowserSuggestionItem search{.title = "s", .url = std::nullopt, .type = BrowserSuggestionItemType::search};
    const BrowserSuggestionItem page{.title = "p", .url = "http://p.test/", .type = BrowserSuggestionItemType::history};
    EXPECT_EQ(BrowserSuggestions::iconName(search, BrowserSuggestionSection::suggestions), "magnifyingglass");
    EXPECT_EQ(BrowserSuggestions::iconName(page, BrowserSuggestionSection::history), "clock");
    EXPECT_EQ(BrowserSuggestions::iconName(page, BrowserSuggestionSection::bookmarks), "bookmark");
    EXPECT_EQ(BrowserSuggestions::trimmed(" \n\t "), "");
}

} // namespace
} // namespace vorn
