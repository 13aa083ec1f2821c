/*
 * Tests when the request for a review is due and what each answer to it does. A prompt depends on
 * three stored settings: the date of the last request, the number of tries and whether the user
 * has already rated. Time comes from a variable the tests move by hand, and the fakes keep cards,
 * events and page requests for inspection. Cards are never shown; the tests call their callbacks
 * directly.
 */
#include "core/app/ReviewHelper.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace std::chrono_literals;

const SettingsDate INSTALL{std::chrono::milliseconds(1'800'000'000'000)};
constexpr std::chrono::seconds DAY{86'400};

// Keeps event names in order and drops their properties, so these tests check only which events
// are sent and how often.
class RecordingAnalytics final : public Analytics {
public:
    void track(std::string_view event, const nlohmann::json&) override { events.emplace_back(event); }
    void registerSuperProperties(const nlohmann::json&) override {}
    std::vector<std::string> events;
};

class CountingRequester final : public ReviewRequester {
public:
    void requestReview() override { ++requests; }
    int requests = 0;
};

// Stores each card instead of showing it, so a test can answer it later and in any order, even
// twice.
class KeptCards final : public ReviewCardPresenter {
public:
    void present(Card card) override { cards.push_back(std::move(card)); }
    std::vector<Card> cards;
};

class ReviewHelperTest : public ::testing::Test {
protected:
    // Starts every test as if the last request had been at INSTALL, with no tries counted and no
    // rating given.
    void SetUp() override {
        settings.set(SettingsKey::lastAskReviewDate, INSTALL);
        settings.set(SettingsKey::askReviewTries, std::int64_t{0});
        settings.set(SettingsKey::didRateApp, false);
    }
    // A null requester stands for a platform without a review page. The clock callback reads the
    // fixture's now at each call, so a test can move time after the helper has been made.
    ReviewHelper make(ReviewRequester* withRequester) {
        return ReviewHelper(
            {.settings = settings, .analytics = analytics, .requester = withRequester, .cards = cards, .now = [this] {
                 return now;
             }});
    }

    test::TemporaryDirectory folder;
    Settings settings{folder.path() / "settings.json"};
    RecordingAnalytics analytics;
    CountingRequester requester;
    KeptCards cards;
    SettingsDate now = INSTALL;
};

TEST_F(ReviewHelperTest, ThePromptIsDueAtGrowingIntervals) {
    auto helper = make(&requester);
    struct Case {
        std::int64_t triesBefore;
        std::chrono::seconds since;
        bool due;
        std::int64_t triesAfter;
    };
    // The wait is 3 days plus one per earlier try and must be exceeded, not just reached: after 6
    // tries it is 9 days, so 9 days and 1 second is due. The count stops at 7, which caps the wait
    // at 10 days. A stored count outside the range is corrected only when a prompt is due, as the
    // two rows with 1 << 62 show.
    for (const auto& c : std::vector<Case>{
             {.triesBefore = 0, .since = 3 * DAY, .due = false, .triesAfter = 0},
             {.triesBefore = 0, .since = 3 * DAY + 1s, .due = true, .triesAfter = 1},
             {.triesBefore = 1, .since = 4 * DAY, .due = false, .triesAfter = 1},
             {.triesBefore = 6, .since = 9 * DAY + 1s, .due = true, .triesAfter = 7},
             {.triesBefore = 7, .since = 10 * DAY + 1s, .due = true, .triesAfter = 7},
             // Counts outside 0 … 7 read as the nearest: no overflow, no prompt every time.
             {.triesBefore = std::int64_t{1} << 62,
             .since = 10 * DAY,
             .due = false,
             .triesAfter = std::int64_t{1} << 62},
             {.triesBefore = std::int64_t{1} << 62, .since = 10 * DAY + 1s, .due = true, .triesAfter = 7},
             {.triesBefore = -4, .since = 3 * DAY + 1s, .due = true, .triesAfter = 1},
         }) {
        settings.set(SettingsKey::askReviewTries, c.triesBefore);
        // The date is set back for each row, because a due prompt in an earlier row moved it to
        // that row's now.
        settings.set(SettingsKey::lastAskReviewDate, INSTALL);
        now = INSTALL + c.since;
        cards.cards.clear();
        helper.askForReviewIfNeeded();
        EXPECT_EQ(cards.cards.size(), c.due ? 1u : 0u) << c.triesBefore << " " << c.since.count();
        EXPECT_EQ(settings.integer(SettingsKey::askReviewTries), c.triesAfter);
        // A due prompt records the current time, while one that is not due must leave the old
        // date, or the interval would never run out.
        EXPECT_EQ(settings.date(SettingsKey::lastAskReviewDate), std::optional<SettingsDate>(c.due ? now : INSTALL));
    }
}

TEST_F(ReviewHelperTest, EachCardSendsExactlyOneAnswer) {
    auto helper = make(&requester);
    now = INSTALL + 4 * DAY;
    helper.askForReviewIfNeeded();
    ASSERT_EQ(cards.cards.size(), 1u);
    const auto& card = cards.cards.front();
    EXPECT_EQ(card.rateTitle, "Rate");
    EXPECT_EQ(card.notNowTitle, "Not now");
    card.onRate();
    // The second callback must be ignored: one event and one page request are expected although
    // two callbacks ran.
    card.onDismiss(); // a card that also reports its closing after an action
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Rate Ok"});
    EXPECT_EQ(requester.requests, 1);
    EXPECT_TRUE(settings.boolean(SettingsKey::didRateApp));

    // From now on the review page itself, no card.
    now += 5 * DAY;
    // One try has been counted, so the wait is now 4 days and 5 days exceed it. The second request
    // comes from this call, the first came from onRate.
    helper.askForReviewIfNeeded();
    EXPECT_EQ(cards.cards.size(), 1u);
    EXPECT_EQ(requester.requests, 2);
}

TEST_F(ReviewHelperTest, NotNowAndClosingAreOneDismissal) {
    auto helper = make(&requester);
    for (const bool byButton : {true, false}) {
        // Eleven days exceed even the longest wait of 10 days, so a card is due in both rounds
        // whatever the count is.
        now += 11 * DAY;
        cards.cards.clear();
        analytics.events.clear();
        helper.askForReviewIfNeeded();
        ASSERT_EQ(cards.cards.size(), 1u);
        (byButton ? cards.cards.front().onNotNow : cards.cards.front().onDismiss)();
        // In both rounds this is the second answer to the same card, and it must not add another
        // event.
        cards.cards.front().onDismiss();
        EXPECT_EQ(analytics.events, std::vector<std::string>{"Rate Dismiss"});
        EXPECT_FALSE(settings.boolean(SettingsKey::didRateApp));
    }
}

TEST_F(ReviewHelperTest, WithoutAReviewPageNothingShowsButTheCountersAdvance) {
    auto helper = make(nullptr);
    now = INSTALL + 4 * DAY;
    helper.askForReviewIfNeeded();
    EXPECT_TRUE(cards.cards.empty());
    EXPECT_EQ(settings.integer(SettingsKey::askReviewTries), 1);
    EXPECT_EQ(settings.date(SettingsKey::lastAskReviewDate), std::optional<SettingsDate>(now));
}

TEST_F(ReviewHelperTest, AnUnreadableDateStartsTheIntervalAgain) {
    auto helper = make(&requester);
    // A text where a date belongs cannot be read as one. The helper stores the current time and
    // shows no card, although 100 days have passed, and the count of tries stays at 0.
    settings.set(SettingsKey::lastAskReviewDate, std::string("yesterday"));
    now = INSTALL + 100 * DAY;
    helper.askForReviewIfNeeded();
    EXPECT_TRUE(cards.cards.empty());
    EXPECT_EQ(settings.date(SettingsKey::lastAskReviewDate), std::optional<SettingsDate>(now));
    EXPECT_EQ(settings.integer(SettingsKey::askReviewTries), 0);
}

} // namespace
} // namespace vorn
