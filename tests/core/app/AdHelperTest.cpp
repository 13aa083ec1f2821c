/*
 * Drives AdHelper with fakes for consent and ad loading and with a clock the test sets, so nothing
 * finishes until the test says so. A typical test builds the helper with make(), calls setup(),
 * answers the waiting loads through FakeAdClient and then checks what the show methods return, how
 * often an ad was presented and which timers are stored. Settings is shared between test and
 * helper, so a test can set a timer before a call and read it back after. The last test covers the
 * local clients, whose answers arrive after the call has returned.
 */
#include "core/app/AdHelper.h"

#include "core/app/EventLog.h"
#include "core/app/LocalAdClients.h"
#include "core/foundation/Debug.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>

namespace vorn {
namespace {

using namespace std::chrono_literals;

const SettingsDate LAUNCH{std::chrono::milliseconds(1'800'000'000'000)};

// A loaded ad under test control. present() counts and reports onShow inside the call, while
// onDismiss is sent when the test calls dismiss().
class FakeAd final : public FullScreenAd {
public:
    void setDelegate(std::weak_ptr<AdDelegate> delegate) override { m_delegate = std::move(delegate); }
    void present() override {
        ++presented;
        if (auto delegate = m_delegate.lock(); delegate && delegate->onShow) {
            delegate->onShow();
        }
    }
    void dismiss() {
        if (auto delegate = m_delegate.lock(); delegate && delegate->onDismiss) {
            delegate->onDismiss();
        }
    }
    int presented = 0;

private:
    // Held weakly, so the fake never keeps the delegate alive. Both callbacks are skipped once it
    // has gone or when no handler is set.
    std::weak_ptr<AdDelegate> m_delegate;
};

class FakeConsent final : public ConsentClient {
public:
    // The completion is only stored. A test that wants the consent flow to go on must call it,
    // with std::nullopt for success or a text for an error.
    void requestInfoUpdate(Completion completion) override { updates.push_back(std::move(completion)); }
    bool canRequestAds() const override { return allowed; }
    void loadAndPresentFormIfRequired(Completion completion) override { forms.push_back(std::move(completion)); }

    bool allowed = true;
    std::vector<Completion> updates;
    std::vector<Completion> forms;
};

/// Keeps every load until the test answers it.
class FakeAdClient final : public AdClient {
public:
    void start() override { ++starts; }
    void load(const std::string& adUnit, LoadCompletion completion) override {
        pending.push_back({adUnit, std::move(completion)});
    }
    /// Answers the oldest load of `adUnit` with a new ad (or `error`).
    std::shared_ptr<FakeAd> answer(const std::string& adUnit, std::optional<std::string> error = std::nullopt) {
        // Loads are appended at the back, so the first match from the front is the oldest one for
        // this unit.
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->first == adUnit) {
                auto completion = std::move(it->second);
                // The entry is erased before its completion runs, because a completion may start
                // another load, and the push_back would invalidate the iterator.
                pending.erase(it);
                auto ad = error ? nullptr : std::make_shared<FakeAd>();
                completion(ad, error);
                return ad;
            }
        }
        ADD_FAILURE() << "no load of " << adUnit;
        return nullptr;
    }
    // Counts unanswered loads only, as answer() removes the ones it serves.
    std::size_t loadsOf(const std::string& adUnit) const {
        return static_cast<std::size_t>(
            std::count_if(pending.begin(), pending.end(), [&](const auto& load) { return load.first == adUnit; }));
    }

    int starts = 0;
    std::deque<std::pair<std::string, LoadCompletion>> pending;
};

class AdHelperTest : public ::testing::Test {
protected:
    // A counter of 2 means the first call leaves 1 and the second reaches 0 and shows. The
    // app-open timer lies two minutes ahead of the starting clock.
    void SetUp() override {
        settings.set(SettingsKey::interstitialAdTimer, std::int64_t{2});
        settings.set(SettingsKey::appOpenAdTimer, LAUNCH + 2min);
    }
    // The window flag and the clock are read through lambdas that capture the fixture, so changing
    // `window` or `now` affects a helper that already exists.
    std::shared_ptr<AdHelper> make() {
        return AdHelper::create({.settings = settings,
                                 .consent = consent,
                                 .ads = ads,
                                 .hasWindow = [this] { return window; },
                                 .interstitialAdUnit = "interstitial",
                                 .appOpenAdUnit = "app-open",
                                 .now = [this] { return now; }});
    }

    test::TemporaryDirectory folder;
    // Must stay below `folder`: members are built in declaration order and this initializer needs
    // the path.
    Settings settings{folder.path() / "settings.json"};
    FakeConsent consent;
    FakeAdClient ads;
    bool window = true;
    SettingsDate now = LAUNCH;
};

TEST_F(AdHelperTest, EveryThirdEligibleActionShowsAnInterstitial) {
    auto helper = make();
    helper->setup();
    ASSERT_TRUE(helper->isInitialized());
    auto ad = ads.answer("interstitial");

    EXPECT_FALSE(helper->showInterstitialIfReady());
    EXPECT_EQ(settings.integer(SettingsKey::interstitialAdTimer), 1);
    EXPECT_TRUE(helper->showInterstitialIfReady());
    EXPECT_EQ(ad->presented, 1);
    EXPECT_EQ(settings.integer(SettingsKey::interstitialAdTimer), 3); // reset as it presents

    // Without the dismissal no new load would be waiting, and the answer() below would report a
    // failure.
    ad->dismiss(); // the slot reloads
    auto next = ads.answer("interstitial");
    // From the reset value 3 the calls leave 2, 1 and 0, so the third one shows.
    const std::vector<bool> expected{false, false, true};
    for (bool shows : expected) {
        EXPECT_EQ(helper->showInterstitialIfReady(), shows);
    }
    EXPECT_EQ(next->presented, 1);
    EXPECT_EQ(ad->presented, 1); // a shown ad is never presented twice
}

TEST_F(AdHelperTest, AnEmptySlotLoadsAndTheCounterWaitsAtZero) {
    auto helper = make();
    helper->setup();
    ads.answer("interstitial", "No fill");
    // This call takes the counter from 2 to 1. The next reaches 0 with an empty slot, and staying
    // there lets the first call after a successful load show.
    EXPECT_FALSE(helper->showInterstitialIfReady());
    EXPECT_FALSE(helper->showInterstitialIfReady()); // counter 0, nothing loaded: a load starts
    EXPECT_EQ(settings.integer(SettingsKey::interstitialAdTimer), 0);
    EXPECT_EQ(ads.loadsOf("interstitial"), 1u);
    auto ad = ads.answer("interstitial");
    EXPECT_TRUE(helper->showInterstitialIfReady());
    EXPECT_EQ(ad->presented, 1);
    // A negative counter behaves as zero.
    settings.set(SettingsKey::interstitialAdTimer, std::int64_t{-5});
    // The -5 was stored after the show above had reset the counter, so it is what the next call
    // reads.
    ad->dismiss();
    ads.answer("interstitial");
    EXPECT_TRUE(helper->showInterstitialIfReady());
}

TEST_F(AdHelperTest, AppOpenAdsWaitForTheirTimerAndAreReloadedWhenOld) {
    auto helper = make();
    helper->setup();
    auto ad = ads.answer("app-open");

    now = LAUNCH + 1min;
    DebugCapture log;
    EXPECT_FALSE(helper->showAppOpenAdIfReady());
    EXPECT_TRUE(log.contains(" seconds remaining before app open ad"));

    // The two-minute timer has long passed here, so the ad's age alone, one second over four
    // hours, causes the refusal. That refusal also starts the load answered below.
    now = LAUNCH + 4h + 1s; // loaded at LAUNCH: too old
    EXPECT_FALSE(helper->showAppOpenAdIfReady());
    EXPECT_EQ(ad->presented, 0);
    auto fresh = ads.answer("app-open");
    now += 4h; // exactly the limit still shows
    EXPECT_TRUE(helper->showAppOpenAdIfReady());
    EXPECT_EQ(fresh->presented, 1);
    // Showing moves the timer three minutes past the current time.
    EXPECT_EQ(settings.date(SettingsKey::appOpenAdTimer), std::optional<SettingsDate>(now + 3min));

    // A timer that cannot be read counts as passed.
    fresh->dismiss();
    ads.answer("app-open");
    // The timer still held a time three minutes ahead, which would have blocked the ad; text in
    // its place yields no date.
    settings.set(SettingsKey::appOpenAdTimer, std::string("soon"));
    EXPECT_TRUE(helper->showAppOpenAdIfReady());
}

TEST_F(AdHelperTest, WithoutConsentNothingLoadsAndNothingCounts) {
    consent.allowed = false;
    auto helper = make();
    EXPECT_FALSE(helper->showInterstitialIfReady()); // before setup
    helper->setup();
    ASSERT_EQ(consent.updates.size(), 1u);
    consent.updates.front()(std::nullopt);
    ASSERT_EQ(consent.forms.size(), 1u);
    consent.forms.front()(std::nullopt);
    EXPECT_FALSE(helper->isInitialized());
    EXPECT_EQ(ads.starts, 0);
    EXPECT_FALSE(helper->showInterstitialIfReady());
    EXPECT_FALSE(helper->showAppOpenAdIfReady());
    // Both refused interstitial calls, before and after setup, left the counter at its starting 2.
    EXPECT_EQ(settings.integer(SettingsKey::interstitialAdTimer), 2);
    EXPECT_TRUE(ads.pending.empty());
}

TEST_F(AdHelperTest, ConsentFromTheFormStartsAdsOnce) {
    consent.allowed = false;
    auto helper = make();
    helper->setup();
    consent.allowed = true;
    consent.updates.front()(std::nullopt);
    consent.forms.front()(std::nullopt);
    // Ads could start on either completion or on this direct call, yet one start and one load per
    // unit must result.
    helper->startAdsIfAllowed();
    EXPECT_EQ(ads.starts, 1);
    EXPECT_EQ(ads.loadsOf("interstitial"), 1u);
    EXPECT_EQ(ads.loadsOf("app-open"), 1u);

    // Errors and a missing window show no form.
    DebugCapture log;
    // Emptied so that the final check sees only forms requested from here on.
    consent.forms.clear();
    helper->start();
    consent.updates.back()(std::string("offline"));
    EXPECT_TRUE(log.contains("Error: offline"));
    window = false;
    helper->start();
    consent.updates.back()(std::nullopt);
    EXPECT_TRUE(consent.forms.empty());
}

TEST_F(AdHelperTest, NoWindowStillCountsAsShown) {
    window = false;
    auto helper = make();
    helper->setup();
    auto ad = ads.answer("interstitial");
    // Zero makes the very next call eligible, leaving the missing window as the only obstacle. The
    // call still returns true although the ad is not presented.
    settings.set(SettingsKey::interstitialAdTimer, std::int64_t{0});
    EXPECT_TRUE(helper->showInterstitialIfReady());
    EXPECT_EQ(ad->presented, 0);
}

TEST(LocalAdClientsTest, StartIsLoggedAndLoadsEndWithoutFill) {
    test::TemporaryDirectory folder;
    auto log = std::make_shared<EventLog>(folder.path() / "events.jsonl");
    LocalAdClient client(log);
    client.start();
    EXPECT_NE(test::readFile(folder.path() / "events.jsonl").find(R"("client":"ads","event":"start")"),
              std::string::npos);
    bool answered = false;
    client.load("unit", [&](auto ad, const auto& error) {
        answered = true;
        EXPECT_FALSE(ad);
        EXPECT_TRUE(error);
    });
    // The load must not answer before it returns, so a caller can finish its own work first;
    // runUntil then waits for the answer.
    EXPECT_FALSE(answered); // never within the call
    EXPECT_TRUE(test::runUntil([&] { return answered; }));

    LocalConsentClient consent;
    EXPECT_TRUE(consent.canRequestAds());
    bool updated = false;
    consent.requestInfoUpdate([&](const auto& error) { updated = !error; });
    EXPECT_TRUE(test::runUntil([&] { return updated; }));
}

} // namespace
} // namespace vorn
