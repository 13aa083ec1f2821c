/*
 * Assembles the services a process runs with and drives them through launch, activation,
 * resignation and quitting. The launch writes the setting defaults before anything else, settles
 * the ad rules, starts the outside clients and hands over last. It must come before the first
 * activation, which tracks through the `Analytics::shared()` that the launch installs. The steps
 * work from one `AppServices`, where an empty part skips its step; only the settings store is
 * required. Completions that may outlive the delegate capture what they need themselves.
 */
#include "core/app/AppDelegate.h"

#include "core/app/EventLog.h"
#include "core/foundation/FileContents.h"
#include "core/app/LaunchDefaults.h"
#include "core/app/LocalAnalytics.h"
#include "core/app/LocalContentRuleListStore.h"
#include "core/app/LocalAppAnalytics.h"
#include "core/app/LocalCrashReporting.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Resources.h"
#include "core/foundation/StringTable.h"

#include "BuildConfig.h"

#include <cassert>

namespace vorn {

AppServices AppServices::withLocalClients() {
    auto log = std::make_shared<EventLog>();
    AppServices services;
    services.settings = &Settings::shared();
    services.ruleListStore = std::make_shared<LocalContentRuleListStore>();
    services.crashReporting = std::make_shared<LocalCrashReporting>(log);
    services.productAnalytics = std::make_shared<LocalAnalytics>(log);
    services.appAnalytics = std::make_shared<LocalAppAnalytics>(log);
    services.audioSession = std::make_shared<NullAudioSession>();
    services.eventLog = log;
    services.crashReportingSecret = build::CRASH_REPORTING_SECRET;
    services.analyticsToken = build::ANALYTICS_TOKEN;
    // An empty version leaves `appVersion` without a value, so the launch clears the user property
    // instead of recording an empty text.
    if (const std::string version = build::VERSION; !version.empty()) {
        services.appVersion = version;
    }
    return services;
}

std::shared_ptr<AppDelegate> AppDelegate::create(AppServices services) {
    assert(services.settings && "the launch needs a settings store");
    // The constructor is protected, which rules out `std::make_shared`; the shared owner must
    // exist before `launch`, because `weak_from_this` gives an empty pointer without one.
    return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(services)));
}

AppDelegate::AppDelegate(AppServices services) : m_services(std::move(services)) {}

bool AppDelegate::launch() {
    // The phone's navigation-bar margin step has no counterpart here: the desktop
    // navigation stacks lay out their own margins.
    writeDefaults();
    prepareAdRules();
    startOutsideClients();
    for (const auto* handOver :
         {&m_services.restoreDownloads, &m_services.setupRemoteCommands, &m_services.startNetworkHelper}) {
        if (*handOver) {
            (*handOver)();
        }
    }
    return true;
}

void AppDelegate::writeDefaults() {
    writeLaunchDefaults(*m_services.settings, m_services.now());
}

void AppDelegate::prepareAdRules() {
    Settings& settings = *m_services.settings;
    const bool available = settings.boolean(SettingsKey::adRulesAvailable);
    // Both keys must agree: with availability true but a stored version of 2 against the current
    // 3, the look-up is skipped and the list compiled anew.
    const bool current = available && settings.integer(SettingsKey::adRulesVersion) == AD_RULES_VERSION;
    if (current && m_services.ruleListStore) {
        // The raw settings pointer is captured apart from the weak delegate, so a failed look-up
        // can still be recorded once the delegate is gone.
        m_services.ruleListStore->lookUpContentRuleList(
            AD_RULES_IDENTIFIER, [delegate = weak_from_this(), store = m_services.settings](auto list, auto error) {
                handleAdRulesLookup(delegate, *store, list, error);
            });
        return;
    }
    // Cleared before compiling and set again only on success, so a failed or interrupted compile
    // is tried again at the next launch.
    settings.set(SettingsKey::adRulesAvailable, false);
    compileAdRules();
}

void AppDelegate::handleAdRulesLookup(const std::weak_ptr<AppDelegate>& delegate, Settings& settings,
                                      const std::shared_ptr<const ContentRuleList>& list,
                                      const std::optional<ContentRuleListError>& error) {
    if (list && !error) {
        return;
    }
    settings.set(SettingsKey::adRulesAvailable, false);
    if (auto self = delegate.lock()) {
        self->compileAdRules();
    }
}

void AppDelegate::compileAdRules() {
    if (!m_services.ruleListStore) {
        return;
    }
    // Invalid UTF-8 is caught by the compile, which then reports the text as no JSON.
    const auto file = Resources::path("adrules.json");
    auto text = file ? readFileContents(*file) : std::nullopt;
    if (!text) {
        return;
    }
    m_services.ruleListStore->compileContentRuleList(
        AD_RULES_IDENTIFIER, std::move(*text),
        [settings = m_services.settings](auto list, auto error) { handleAdRulesCompiled(*settings, list, error); });
}

void AppDelegate::handleAdRulesCompiled(Settings& settings, const std::shared_ptr<const ContentRuleList>& list,
                                        const std::optional<ContentRuleListError>& error) {
    if (error) {
        Debug::log("Could not compile ad rules: " + error->description);
        return;
    }
    if (list) {
        settings.set(SettingsKey::adRulesAvailable, true);
        settings.set(SettingsKey::adRulesVersion, AD_RULES_VERSION);
    }
}

void AppDelegate::startOutsideClients() {
    if (m_services.setProgressOverlayDarkStyle) {
        m_services.setProgressOverlayDarkStyle();
    }
    if (m_services.crashReporting) {
        m_services.crashReporting->start(m_services.crashReportingSecret,
                                         {CrashReportingService::usageAnalytics, CrashReportingService::crashReports});
    }
    if (m_services.audioSession) {
        configureAudioSessionForPlayback(*m_services.audioSession);
    }
    if (m_services.productAnalytics) {
        // Initialised before it is installed, so that `Analytics::shared()` hands out a client
        // that has already been given its token and options.
        m_services.productAnalytics->initialize(
            m_services.analyticsToken, {.trackAutomaticEvents = false, .flushInterval = std::chrono::seconds(60)});
        Analytics::install(m_services.productAnalytics);
    }
    if (m_services.appAnalytics) {
        m_services.appAnalytics->configure();
        m_services.appAnalytics->setLogLevel(AppAnalyticsLogLevel::error);
        m_services.appAnalytics->setUserProperty("app_version", m_services.appVersion);
    }
}

void AppDelegate::prepareToQuit(std::chrono::milliseconds deadline, std::function<void()> finished) {
    // Only the main queue touches `pending`, so the first of the two ways in wins.
    auto pending = std::make_shared<std::function<void()>>(std::move(finished));
    // Copies of `finish` go to the timer and to the work's completion, and all of them share the
    // one `pending`. The analytics client is captured too, so the flush does not depend on the
    // delegate.
    auto finish = [pending, analytics = m_services.productAnalytics] {
        if (!*pending) {
            return;
        }
        // Taken out and emptied before the call, so a second run, even one started from within
        // `finished`, returns early.
        auto call = std::move(*pending);
        *pending = nullptr;
        if (analytics) {
            analytics->flush();
        }
        call();
    };
    handleWillTerminate();
    // Armed before the work starts, so work that never reports back is covered as well. With a 5 s
    // deadline and work done after 2 s, `finished` runs at about 2 s and the timer finds `pending`
    // empty at 5 s.
    m_quitDeadline = Timer::once(Queue::main(), deadline, finish);
    if (!m_services.beforeQuit) {
        Queue::main()->async(finish);
        return;
    }
    // `done` may arrive on another thread, so the check of `pending` is posted to the main queue.
    m_services.beforeQuit([finish] { Queue::main()->async(finish); });
}

std::optional<std::string> AppServices::Lifecycle::defaultTextLanguage() {
    const auto file = StringTable::fileForLanguages(StringTable::preferredLanguages());
    if (!file) {
        return std::nullopt;
    }
    return file->stem().string();
}

void AppDelegate::handleBecomeActive() {
    const auto& steps = m_services.lifecycle;
    Settings& settings = *m_services.settings;
    auto analytics = Analytics::shared();
    const auto language = steps.textLanguage ? steps.textLanguage() : std::nullopt;
    analytics->registerSuperProperties({{"App Locale", language.value_or("unknown")}});
    // This flag is stored and so spans processes, unlike `firstAppLaunch`, which starts true in
    // each one.
    if (settings.boolean(SettingsKey::firstLaunch)) {
        analytics->track("First App Open");
        settings.set(SettingsKey::firstLaunch, false);
    }
    analytics->track("Signed Up");
    if (firstAppLaunch) {
        if (steps.setupAds) {
            steps.setupAds();
        }
    } else {
        // A missing ad function counts as no ad shown, so the review prompt still gets its turn; a
        // shown ad holds the prompt back until a later activation.
        const bool adShown = steps.showAppOpenAdIfReady && steps.showAppOpenAdIfReady();
        if (!adShown && steps.askForReviewIfNeeded) {
            steps.askForReviewIfNeeded();
        }
    }
    if (m_services.audioSession) {
        configureAudioSessionForPlayback(*m_services.audioSession);
    }
    if (steps.isPlayerPlaying && steps.isPlayerPlaying() && steps.startPlayerObserver) {
        steps.startPlayerObserver();
    }
    if (!firstAppLaunch && steps.moveDownloadsToForeground) {
        steps.moveDownloadsToForeground();
    }
    if (steps.setIdleInhibited) {
        steps.setIdleInhibited(settings.boolean(SettingsKey::enableFileServer));
    }
    // Cleared last, since the ad and download steps above both read it.
    firstAppLaunch = false;
}

void AppDelegate::handleWillResignActive() {
    const auto& steps = m_services.lifecycle;
    for (const auto* step : {&steps.moveDownloadsToBackground, &steps.persistAllDownloads, &steps.updateNowPlayingInfo,
                             &steps.stopPlayerObserver}) {
        if (*step) {
            (*step)();
        }
    }
}

// `prepareToQuit` calls this first, so a separate call at process end repeats the stop; the
// function given must bear that.
void AppDelegate::handleWillTerminate() {
    if (m_services.stopNetworkHelper) {
        m_services.stopNetworkHelper();
    }
}

} // namespace vorn
