#pragma once

#include "core/services/AppAnalytics.h"
#include "core/app/AudioSession.h"
#include "core/app/EventLog.h"
#include "core/services/ContentRuleListStore.h"
#include "core/services/CrashReporting.h"
#include "core/services/ProductAnalytics.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Timer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

/// What the launch works with. main() fills it from `withLocalClients()` plus the
/// shell's parts; tests give fakes. An empty function or pointer skips its step.
struct AppServices {
    /// The settings store; must outlive every rule-list completion (the shared store does).
    Settings* settings = nullptr;
    std::shared_ptr<ContentRuleListStore> ruleListStore;
    /// Gives the progress overlay its dark style (the shell's).
    std::function<void()> setProgressOverlayDarkStyle;
    std::shared_ptr<CrashReporting> crashReporting;
    /// Installed as `Analytics::shared()` once it is initialised.
    std::shared_ptr<ProductAnalytics> productAnalytics;
    std::shared_ptr<AppAnalytics> appAnalytics;
    std::shared_ptr<AudioSession> audioSession;
    /// The local record the outside clients write to (the ad client writes there too).
    std::shared_ptr<EventLog> eventLog;

    /// The hand-overs at the end of the launch, in this order: the download manager
    /// recreates the stored downloads, the music player installs its media-key and
    /// now-playing commands, Wi-Fi sharing starts.
    std::function<void()> restoreDownloads;
    std::function<void()> setupRemoteCommands;
    std::function<void()> startNetworkHelper;

    /// The first step when the process leaves: Wi-Fi sharing stops its server and its
    /// network monitor, so that nobody is served while the rest winds down.
    std::function<void()> stopNetworkHelper;
    /// Work that must end before the process leaves (pausing and saving downloads).
    /// It calls `done` once, on any thread, when it has finished; `prepareToQuit` does
    /// not wait for it past its deadline. Runs on the main queue.
    std::function<void(std::function<void()> done)> beforeQuit;

    /// Build settings (empty in builds without them).
    std::string crashReportingSecret;
    std::string analyticsToken;
    /// The version given to app analytics as "app_version"; none sets no value.
    std::optional<std::string> appVersion;
    /// The present moment (the launch dates the two timer keys with it).
    std::function<SettingsDate()> now = [] { return std::chrono::system_clock::now(); };

    /// What activation, resignation and termination call. An empty one skips its step.
    struct Lifecycle {
        /// The ads' callbacks and start, on the first activation of a process.
        std::function<void()> setupAds;
        /// True when an app-open ad showed (or was due without a window).
        std::function<bool()> showAppOpenAdIfReady;
        std::function<void()> askForReviewIfNeeded;
        /// Whether the music player has a player that is playing.
        std::function<bool()> isPlayerPlaying;
        std::function<void()> startPlayerObserver;
        std::function<void()> stopPlayerObserver;
        std::function<void()> updateNowPlayingInfo;
        std::function<void()> moveDownloadsToForeground;
        std::function<void()> moveDownloadsToBackground;
        std::function<void()> persistAllDownloads;
        /// Keeps the screen from blanking (true) or lets it (false).
        std::function<void(bool)> setIdleInhibited;
        /// The language of the user-visible texts in use ("en"); none gives "unknown".
        std::function<std::optional<std::string>()> textLanguage = defaultTextLanguage;

        [[nodiscard]] static std::optional<std::string> defaultTextLanguage();
    };
    Lifecycle lifecycle;

    /// The shared settings store, the local rule-list store, the local outside clients
    /// writing to one event log, the no-op audio session and the build's identifiers and
    /// version. Hand-overs, `beforeQuit` and the overlay style are left empty.
    [[nodiscard]] static AppServices withLocalClients();
};

/// The application delegate: runs the launch sequence once per process and keeps the
/// state of the process's life cycle. Created with `create` (completions hold it weakly).
/// Main queue, except the rule-list completions, which run where the store delivers them.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    /// The identifier of the content-blocking rule list and the version the settings
    /// record once it is compiled.
    static constexpr const char* AD_RULES_IDENTIFIER = "ad-rules";
    static constexpr std::int64_t AD_RULES_VERSION = 3;

    [[nodiscard]] static std::shared_ptr<AppDelegate> create(AppServices services);
    virtual ~AppDelegate() = default;

    /// Writes the missing setting defaults, looks up or compiles the ad rules, starts the
    /// outside clients and hands over to downloads, player and Wi-Fi sharing. True.
    bool launch();

    /// Compiles the bundled "adrules.json" into the rule list "ad-rules". Without the
    /// resource, or when it cannot be read, nothing happens.
    void compileAdRules();
    /// Completion of the launch's look-up: a list means it is current; otherwise
    /// "adRulesAvailable" becomes false and, while `delegate` exists, the list is compiled.
    static void handleAdRulesLookup(const std::weak_ptr<AppDelegate>& delegate, Settings& settings,
                                    const std::shared_ptr<const ContentRuleList>& list,
                                    const std::optional<ContentRuleListError>& error);
    /// Completion of a compile: an error is logged and changes nothing; a list sets
    /// "adRulesAvailable" true and "adRulesVersion" to the current version.
    static void handleAdRulesCompiled(Settings& settings, const std::shared_ptr<const ContentRuleList>& list,
                                      const std::optional<ContentRuleListError>& error);

    /// Runs `AppServices::stopNetworkHelper` and `AppServices::beforeQuit`, then flushes product analytics and calls
    /// `finished` on the main queue, exactly once: when the work is done or when
    /// `deadline` has passed, whichever comes first. Called once, when the process leaves.
    void prepareToQuit(std::chrono::milliseconds deadline, std::function<void()> finished);

    /// Each time the window comes into view: the launch analytics, ads or the review
    /// prompt, the player's timer, downloads back in the foreground, the screen kept awake
    /// while sharing is on. The first call of a process sets ads up instead of showing one
    /// and leaves downloads where they are.
    void handleBecomeActive();
    /// Each time the window leaves view: downloads saved in the background, the player's
    /// timer stopped after its now-playing information.
    void handleWillResignActive();
    /// When the process ends: Wi-Fi sharing stops its server and its monitor.
    void handleWillTerminate();

    /// The completion handler handed over with background transfer events; the
    /// download manager calls and clears it.
    std::function<void()> backgroundSessionCompletionHandler;
    /// True until the end of the first activation of this process.
    bool firstAppLaunch = true;

    [[nodiscard]] const AppServices& services() const { return m_services; }

protected:
    explicit AppDelegate(AppServices services);

private:
    void writeDefaults();
    void prepareAdRules();
    void startOutsideClients();

    AppServices m_services;
    Timer m_quitDeadline;
};

} // namespace vorn
