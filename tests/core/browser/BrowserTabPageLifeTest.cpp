#include "core/browser/BrowserTabPageLife.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Settings.h"
#include "core/foundation/SettingsKeys.h"
#include "core/foundation/Uuid.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

std::optional<PageUrl> page(const char* text) {
    return PageUrl::fromText(text);
}

TEST(BrowserTabPageLifeTest, StartPageAndFinishedLoadsRecordHistoryOncePerNewUrl) {
    struct Step {
        const char* url;
        const char* title;
        bool forward;
        std::optional<std::string> recorded; // the title recorded, none for no entry
    };
    struct Case {
        const char* startPage;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // A start page without a path finishes with "/" added: no entry on its first load.
        {.startPage = "http://127.0.0.1:8080",
         .steps = {{.url = "http://127.0.0.1:8080/", .title = "Home", .forward = false, .recorded = std::nullopt},
                   {.url = "http://127.0.0.1:8080/a", .title = "A", .forward = false, .recorded = "A"},
                   {.url = "http://127.0.0.1:8080/a", .title = "A", .forward = false, .recorded = std::nullopt},
                   {.url = "http://127.0.0.1:8080/b", .title = "", .forward = false, .recorded = "127.0.0.1"},
                   {.url = "http://127.0.0.1:8080/a", .title = "A", .forward = true, .recorded = std::nullopt},
                   {.url = "data:text/html,<p>x", .title = "", .forward = false, .recorded = "data:text/html,<p>x"}}},
        // A start page with a path finishes as it is: no entry either.
        {.startPage = "http://127.0.0.1:8080/start.html",
         .steps =
             {{.url = "http://127.0.0.1:8080/start.html", .title = "S", .forward = false, .recorded = std::nullopt}}},
        // A start page that redirects records where it landed.
        {.startPage = "http://127.0.0.1:8080/old",
         .steps = {{.url = "http://127.0.0.1:8080/new", .title = "New", .forward = false, .recorded = "New"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startPage);
        BrowserTabPageLife life(DeviceIdiom::pad);
        EXPECT_EQ(life.setup(false, std::nullopt, c.startPage), c.startPage);
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.url);
            const auto entry = life.finished(HistoryItem{.url = *page(step.url), .title = step.title}, step.forward);
            ASSERT_EQ(entry.has_value(), step.recorded.has_value());
            if (entry) {
                EXPECT_EQ(entry->title, *step.recorded);
                EXPECT_EQ(entry->url, step.url);
                EXPECT_TRUE(isUuidString(entry->id));
            }
        }
    }
    BrowserTabPageLife life(DeviceIdiom::pad);
    EXPECT_EQ(life.setup(false, std::nullopt, "not a url"), std::nullopt);
    EXPECT_EQ(life.finished(std::nullopt, false), std::nullopt);
}

TEST(BrowserTabPageLifeTest, UrlChangesMakeThumbnailAndIconStaleByPageAndHost) {
    BrowserTabPageLife life(DeviceIdiom::phone);
    struct Step {
        std::optional<PageUrl> url;
        StaleImages stale;
    };
    const Step steps[] = {
        {.url = page("http://127.0.0.1/a"), .stale = {.siteIcon = true, .thumbnail = true}},
        {.url = page("http://127.0.0.1/b"), .stale = {.siteIcon = false, .thumbnail = true}},
        {.url = page("http://127.0.0.1/b"), .stale = {.siteIcon = false, .thumbnail = false}},
        {.url = page("http://localhost/b"), .stale = {.siteIcon = true, .thumbnail = true}},
        {.url = page("about:blank"), .stale = {.siteIcon = true, .thumbnail = true}},
        {.url = std::nullopt, .stale = {.siteIcon = true, .thumbnail = false}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.url ? step.url->text : "none");
        EXPECT_EQ(life.urlChanged(step.url), step.stale);
        EXPECT_EQ(life.lastVisitedUrl().value(), step.url);
    }
}

TEST(BrowserTabPageLifeTest, RestoredTabWaitsAndReloadsItsUrlAndAgentsFollowTheIdiom) {
    BrowserTabPageLife restored(DeviceIdiom::pad);
    EXPECT_EQ(restored.setup(true, "https://example.org/page", "http://127.0.0.1/"), std::nullopt);
    EXPECT_TRUE(restored.needsRefresh());
    EXPECT_EQ(restored.lastVisitedUrl().value()->host, "example.org");
    EXPECT_EQ(restored.reloadTarget("http://127.0.0.1/"), "https://example.org/page");
    EXPECT_TRUE(restored.isDesktopMode());
    EXPECT_EQ(restored.initialUserAgent(), BrowserTabPageLife::DESKTOP_USER_AGENT);

    BrowserTabPageLife phone(DeviceIdiom::phone);
    EXPECT_EQ(phone.setup(true, std::nullopt, "http://127.0.0.1/"), std::nullopt);
    EXPECT_EQ(phone.reloadTarget("http://127.0.0.1/"), "http://127.0.0.1/");
    EXPECT_EQ(phone.reloadTarget("no url"), std::nullopt);
    EXPECT_FALSE(phone.isDesktopMode());
    EXPECT_EQ(phone.initialUserAgent(), BrowserTabPageLife::MOBILE_USER_AGENT);

    EXPECT_EQ(BrowserTabPageLife::currentUserAgent("Custom", "Captured"), "Custom");
    EXPECT_EQ(BrowserTabPageLife::currentUserAgent("", "Captured"), "Captured");
    EXPECT_EQ(BrowserTabPageLife::currentUserAgent("", std::string()), std::nullopt);

    EXPECT_TRUE(BrowserTabPageLife::wantsSiteIcon(page("https://example.org/")));
    EXPECT_FALSE(BrowserTabPageLife::wantsSiteIcon(page("https://example.org/a.zip")));
    EXPECT_FALSE(BrowserTabPageLife::wantsSiteIcon(page("https://www.youtube.com/")));
    EXPECT_FALSE(BrowserTabPageLife::wantsSiteIcon(std::nullopt));
}

// Answers look-ups when the test says so.
class ManualStore final : public ContentRuleListStore {
public:
    void lookUpContentRuleList(std::string identifier, Completion completion) override {
        identifiers.push_back(identifier);
        pending.push_back(std::move(completion));
    }
    void compileContentRuleList(std::string, std::string, Completion) override {}

    std::vector<std::string> identifiers;
    std::vector<Completion> pending;
};

TEST(BrowserTabPageLifeTest, AdBlockingFollowsTheSettingAndTheCompiledList) {
    test::TemporaryDirectory folder;
    Settings settings(folder.path() / "settings.json");
    ManualStore store;
    int added = 0;
    int removed = 0;
    const AdBlockingTarget target{.addList = [&](auto) { ++added; }, .removeAllLists = [&] { ++removed; }};
    const auto list = std::make_shared<const ContentRuleList>(ContentRuleList{"ad-rules", "[]", nullptr});
    BrowserTabPageLife life(DeviceIdiom::pad);

    // Wanted but not compiled yet: nothing applied, and every navigation checks again.
    settings.set(SettingsKey::blockAds, true);
    settings.set(SettingsKey::adRulesAvailable, false);
    life.updateAdBlocking(settings, store, target);
    life.updateAdBlocking(settings, store, target);
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(store.pending.empty());
    EXPECT_FALSE(life.blockingAds());

    // Compiled meanwhile: looked up once, added when the answer comes.
    settings.set(SettingsKey::adRulesAvailable, true);
    life.updateAdBlocking(settings, store, target);
    life.updateAdBlocking(settings, store, target);
    ASSERT_EQ(store.pending.size(), 1u);
    EXPECT_EQ(store.identifiers[0], "ad-rules");
    store.pending[0](list, std::nullopt);
    EXPECT_TRUE(test::runUntil([&] { return added == 1; }));

    // Turned off: every list goes at the next navigation; an answer that comes after that adds nothing.
    settings.set(SettingsKey::blockAds, true);
    BrowserTabPageLife late(DeviceIdiom::pad);
    late.updateAdBlocking(settings, store, target);
    settings.set(SettingsKey::blockAds, false);
    late.updateAdBlocking(settings, store, target);
    store.pending[1](list, std::nullopt);
    test::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(added, 1);

    // A failed look-up logs, removes the lists and tries again at the next navigation.
    DebugCapture log;
    settings.set(SettingsKey::blockAds, true);
    removed = 0;
    late.updateAdBlocking(settings, store, target);
    store.pending[2](nullptr, ContentRuleListError{"damaged"});
    EXPECT_TRUE(test::runUntil([&] { return removed == 1; }));
    EXPECT_TRUE(log.contains("Failed to load ad rules with error: damaged"));
    EXPECT_FALSE(late.blockingAds());
    late.updateAdBlocking(settings, store, target);
    EXPECT_EQ(store.pending.size(), 4u);

    // An answer for a tab that is gone does nothing.
    {
        BrowserTabPageLife gone(DeviceIdiom::pad);
        gone.updateAdBlocking(settings, store, target);
    }
    store.pending[4](list, std::nullopt);
    test::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(added, 1);
}

} // namespace
} // namespace vorn
