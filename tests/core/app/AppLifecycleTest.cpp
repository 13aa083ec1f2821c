/*
 * Checks which hooks AppDelegate calls, and in which order, when the application becomes active,
 * resigns or terminates. The hooks and the installed analytics client append to one shared `steps`
 * list, so events and hook calls are compared as a single sequence. take() empties the list
 * between activations, while `settings` carries state from one delegate to the next.
 */
#include "core/app/AppDelegate.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Steps = std::vector<std::string>;

class RecordingAnalytics final : public Analytics {
public:
    explicit RecordingAnalytics(Steps& steps) : m_steps(steps) {}
    void track(std::string_view event, const nlohmann::json&) override { m_steps.push_back(std::string(event)); }
    // dump() gives compact JSON, so a step reads super {"App Locale":"en"}.
    void registerSuperProperties(const nlohmann::json& properties) override {
        m_steps.push_back("super " + properties.dump());
    }

private:
    Steps& m_steps;
};

/// An application delegate whose every life-cycle hook writes its name into `steps`.
class AppLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Analytics::install(std::make_shared<RecordingAnalytics>(steps));
        settings.set(SettingsKey::firstLaunch, true);
        settings.set(SettingsKey::enableFileServer, false);
    }
    // The recorder refers to `steps`, which dies with the fixture, so it must not stay installed.
    void TearDown() override { Analytics::install(nullptr); }

    std::shared_ptr<AppDelegate> make() {
        AppServices services;
        services.settings = &settings;
        // Builds a hook that owns a copy of its name, since the hook runs long after record() has
        // returned.
        const auto record = [this](std::string name) { return [this, name] { steps.push_back(name); }; };
        services.stopNetworkHelper = record("stop sharing");
        auto& life = services.lifecycle;
        life.setupAds = record("setup ads");
        // The result is read at call time, so a test can change it between two activations of the
        // same delegate.
        life.showAppOpenAdIfReady = [this] {
            steps.push_back("app-open ad");
            return appOpenAdShows;
        };
        life.askForReviewIfNeeded = record("review");
        life.isPlayerPlaying = [this] { return playing; };
        life.startPlayerObserver = record("start player timer");
        life.stopPlayerObserver = record("stop player timer");
        life.updateNowPlayingInfo = record("now playing");
        life.moveDownloadsToForeground = record("foreground");
        life.moveDownloadsToBackground = record("background");
        life.persistAllDownloads = record("persist");
        life.setIdleInhibited = [this](bool on) { steps.push_back(on ? "inhibit idle" : "allow idle"); };
        life.textLanguage = [this] { return language; };
        return AppDelegate::create(std::move(services));
    }
    // Returns the steps so far and leaves the list empty, so each check covers only what happened
    // since the last one.
    Steps take() { return std::exchange(steps, {}); }

    test::TemporaryDirectory folder;
    Settings settings{folder.path() / "settings.json"};
    Steps steps;
    bool appOpenAdShows = false;
    bool playing = false;
    std::optional<std::string> language = "en";
};

TEST_F(AppLifecycleTest, TheFirstActivationSetsAdsUpAndMovesNothing) {
    auto delegate = make();
    delegate->handleBecomeActive();
    EXPECT_EQ(take(),
              (Steps{R"(super {"App Locale":"en"})", "First App Open", "Signed Up", "setup ads", "allow idle"}));
    EXPECT_FALSE(settings.boolean(SettingsKey::firstLaunch));
    EXPECT_FALSE(delegate->firstAppLaunch);

    // Later activations of the process: an app-open ad, else the review prompt.
    settings.set(SettingsKey::enableFileServer, true);
    // With sharing now enabled, idle is inhibited. No ad shows, so the review prompt follows; in
    // the next activation the ad shows and the prompt is left out.
    delegate->handleBecomeActive();
    EXPECT_EQ(take(), (Steps{R"(super {"App Locale":"en"})", "Signed Up", "app-open ad", "review", "foreground",
                             "inhibit idle"}));
    appOpenAdShows = true;
    playing = true;
    delegate->handleBecomeActive();
    EXPECT_EQ(take(), (Steps{R"(super {"App Locale":"en"})", "Signed Up", "app-open ad", "start player timer",
                             "foreground", "inhibit idle"}));
}

TEST_F(AppLifecycleTest, ALaterProcessSendsNoFirstOpenAndSetsAdsUpAgain) {
    make()->handleBecomeActive();
    take();
    language.reset();
    // A new delegate over the same settings acts as a later process: the stored firstLaunch is
    // already false, but ads must be set up again.
    auto relaunched = make();
    relaunched->handleBecomeActive();
    EXPECT_EQ(take(), (Steps{R"(super {"App Locale":"unknown"})", "Signed Up", "setup ads", "allow idle"}));
}

TEST_F(AppLifecycleTest, ResignationSavesDownloadsThenStopsThePlayerTimer) {
    auto delegate = make();
    delegate->handleWillResignActive();
    // Downloads move to the background before they are persisted.
    EXPECT_EQ(take(), (Steps{"background", "persist", "now playing", "stop player timer"}));
    delegate->handleWillTerminate();
    EXPECT_EQ(take(), Steps{"stop sharing"});
}

TEST(AppLifecycleLanguageTest, TheBundledTableNamesTheLanguage) {
    EXPECT_EQ(AppServices::Lifecycle::defaultTextLanguage(), std::optional<std::string>("en"));
}

} // namespace
} // namespace vorn
