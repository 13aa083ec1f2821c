#include "core/browser/ShareActivities.h"

#include "core/app/EventLog.h"
#include "core/app/LocalAnalytics.h"
#include "tests/core/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

/// The activities over real SQLite, real settings and the local event log.
class ShareActivitiesTest : public testing::Test, protected test::DatabaseFixture {
protected:
    void SetUp() override { analytics.initialize("", {.trackAutomaticEvents = false}); }

    std::vector<nlohmann::json> events() {
        analytics.flush();
        std::vector<nlohmann::json> found;
        std::istringstream lines(test::readFile(log->file()));
        for (std::string line; std::getline(lines, line);) {
            found.push_back(nlohmann::json::parse(line));
        }
        return found;
    }

    test::TemporaryDirectory settingsFolder;
    Settings settings{settingsFolder.path() / "settings.json"};
    BookmarkEntryStore bookmarks{database};
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>(settingsFolder.path() / "events.jsonl");
    LocalAnalytics analytics{log};
    ShareActivities activities{{.bookmarks = bookmarks, .settings = settings, .analytics = analytics}};
};

TEST_F(ShareActivitiesTest, BookmarksKeepTheTitleTheSheetGave) {
    for (const auto& title : {std::string("No title"), std::string(), std::string("Report <2026>")}) {
        activities.perform(ShareActivityKind::addBookmark, "http://127.0.0.1/page", title, {});
    }
    activities.perform(ShareActivityKind::addBookmark, std::nullopt, "x", {}); // no URL: nothing
    const auto stored = bookmarks.allNewestFirst();
    ASSERT_EQ(stored.size(), 3u);
    std::set<std::string> titles;
    std::set<std::string> ids;
    for (const auto& bookmark : stored) {
        titles.insert(bookmark.title);
        ids.insert(bookmark.id);
        EXPECT_EQ(bookmark.url, "http://127.0.0.1/page");
    }
    EXPECT_EQ(titles, (std::set<std::string>{"No title", "", "Report <2026>"}));
    EXPECT_EQ(ids.size(), 3u); // the same page, three records
    const auto sent = events();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.front()["event"], "Added Bookmark");
}

TEST_F(ShareActivitiesTest, TheHomepageIsSetAndRemovedWithItsDomain) {
    struct Case {
        std::string url;
        std::string host;
    };
    for (const auto& c : std::vector<Case>{
             {.url = "http://a.b.c.d/x", .host = "c.d"},
             {.url = "https://shop.example.co.uk/", .host = "co.uk"},
             {.url = "http://localhost:8080/", .host = "localhost"},
             {.url = "file:///home/user/page.html", .host = "unknown"},
         }) {
        activities.perform(ShareActivityKind::setHomepage, c.url, "", {});
        EXPECT_EQ(settings.string(SettingsKey::homepageURL), std::optional<std::string>(c.url));
        const auto last = events().back();
        EXPECT_EQ(last["event"], "Homepage Set");
        EXPECT_EQ(last["properties"]["host"], c.host) << c.url;
    }
    activities.perform(ShareActivityKind::removeHomepage, "http://a.b.c.d/x", "", {});
    EXPECT_FALSE(settings.hasValue(SettingsKey::homepageURL));
    EXPECT_EQ(events().back()["event"], "Homepage Remove");
    // The next sheet offers to set it again.
    const auto sheet = ShareSheet::make("http://a.b.c.d/x", "", settings.hasValue(SettingsKey::homepageURL), false);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->activities[1].kind, ShareActivityKind::setHomepage);

    const auto before = events().size();
    activities.perform(ShareActivityKind::setHomepage, std::nullopt, "", {});
    activities.perform(ShareActivityKind::removeHomepage, std::nullopt, "", {});
    EXPECT_EQ(events().size(), before);
}

TEST_F(ShareActivitiesTest, SiteSwitchesGoToTheirTabWhileItLives) {
    std::vector<bool> switches;
    const ShareActivities::SwitchSite tab = [&](bool desktop) { switches.push_back(desktop); };
    activities.perform(ShareActivityKind::switchToDesktopSite, "http://127.0.0.1/", "", tab);
    activities.perform(ShareActivityKind::switchToMobileSite, "http://127.0.0.1/", "", tab);
    activities.perform(ShareActivityKind::switchToMobileSite, "http://127.0.0.1/", "", {}); // the tab is gone
    EXPECT_EQ(switches, (std::vector<bool>{true, false}));
}

TEST(ShareActivityDescriptionTest, EachKindHasItsTypeTitleAndIcon) {
    EXPECT_EQ(ShareActivities::describe(ShareActivityKind::addBookmark).icon, "book");
    EXPECT_EQ(ShareActivities::describe(ShareActivityKind::setHomepage).title, "Set as homepage");
    EXPECT_EQ(ShareActivities::describe(ShareActivityKind::switchToMobileSite).activityType, "Switch to Mobile");
}

} // namespace
} // namespace vorn
