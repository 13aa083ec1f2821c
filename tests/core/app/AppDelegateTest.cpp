/*
 * Launches AppDelegate with real settings files and replaceable services, and checks the defaults
 * it stores, how it gets the ad rule list, the order in which it starts its clients and how it
 * quits. Tests fill an AppServices value, mostly from baseServices(), create the delegate and call
 * launch(), or go straight to prepareToQuit(). Fakes write their calls into a StepLog, so order
 * can be compared as a list of strings. Rule-list work may end after launch() returns:
 * RecordingStore lets a test wait for it, and ManualStore lets a test choose the moment.
 */
#include "core/app/AppDelegate.h"

#include "core/app/LocalContentRuleListStore.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Resources.h"
#include "tests/support/TestSupport.h"

#include "BuildConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sstream>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Returned by the launch clock of the fixture, so stored dates can be compared exactly instead of
// within a tolerance.
const SettingsDate LAUNCH_TIME{std::chrono::milliseconds(1'700'000'000'000)};
const std::string VALID_RULES = R"([{"trigger": {"url-filter": "ads"}, "action": {"type": "block"}}])";

/// The ordered record of what the fakes were asked to do.
class StepLog {
public:
    // The lock allows steps to be added on one thread while another reads them.
    void add(std::string step) {
        std::lock_guard lock(m_mutex);
        m_steps.push_back(std::move(step));
    }
    // Returns a copy, so the caller compares a fixed list without holding the lock.
    Strings steps() const {
        std::lock_guard lock(m_mutex);
        return m_steps;
    }

private:
    mutable std::mutex m_mutex;
    Strings m_steps;
};

/// The local store, with a record of the requests and of the completions delivered.
class RecordingStore final : public ContentRuleListStore {
public:
    explicit RecordingStore(std::filesystem::path folder) : m_inner(std::move(folder)) {}

    void lookUpContentRuleList(std::string identifier, Completion completion) override {
        // Recorded before the request is passed on, so the number of completions can never run
        // ahead of the number of requests.
        m_requests.add("lookUp " + identifier);
        m_inner.lookUpContentRuleList(std::move(identifier), counted(std::move(completion)));
    }
    void compileContentRuleList(std::string identifier, std::string text, Completion completion) override {
        m_requests.add("compile " + identifier);
        m_inner.compileContentRuleList(std::move(identifier), std::move(text), counted(std::move(completion)));
    }

    Strings requests() const { return m_requests.steps(); }
    /// True once every request has completed, including those started by a completion.
    bool settled() const { return m_completed.load() == m_requests.steps().size(); }

private:
    // Wraps a completion so that it is counted after it has run. If a failed look-up starts a
    // compile, the requests go to 2 before the completions go to 1, so settled() cannot turn true
    // in between. Counting first would open that gap.
    Completion counted(Completion completion) {
        // Captures the store by plain pointer, so the store has to live until its requests have
        // completed.
        return [this, completion = std::move(completion)](auto list, auto error) {
            completion(std::move(list), std::move(error));
            ++m_completed;
        };
    }

    LocalContentRuleListStore m_inner;
    StepLog m_requests;
    // Atomic because a completion may be counted on one thread while settled() reads on another.
    std::atomic<std::size_t> m_completed{0};
};

/// A store whose completions the test delivers by hand.
class ManualStore final : public ContentRuleListStore {
public:
    void lookUpContentRuleList(std::string, Completion completion) override {
        lookUps.push_back(std::move(completion));
    }
    void compileContentRuleList(std::string, std::string, Completion completion) override {
        compiles.push_back(std::move(completion));
    }
    std::vector<Completion> lookUps;
    std::vector<Completion> compiles;
};

class FakeCrashReporting final : public CrashReporting {
public:
    explicit FakeCrashReporting(StepLog& log) : m_log(log) {}
    // Joins the secret and the services, in the order given, into a single step such as "crash
    // reporting SECRET +usage +crashes". A changed order of services therefore fails the
    // comparison too.
    void start(std::string_view secret, const std::vector<CrashReportingService>& services) override {
        std::string step = "crash reporting " + std::string(secret);
        for (auto service : services) {
            step += service == CrashReportingService::usageAnalytics ? " +usage" : " +crashes";
        }
        m_log.add(step);
    }

private:
    StepLog& m_log;
};

class FakeProductAnalytics final : public ProductAnalytics {
public:
    explicit FakeProductAnalytics(StepLog& log) : m_log(log) {}
    // Puts the options into the step as well, so a different flush interval or tracking mode shows
    // up as a different string.
    void initialize(std::string_view token, const ProductAnalyticsOptions& options) override {
        m_log.add("product analytics " + std::string(token) +
                  (options.trackAutomaticEvents ? " automatic" : " manual") + " every " +
                  std::to_string(options.flushInterval.count()) + "ms");
    }
    // Counted apart from the log, because the quit test needs the number of flushes and not their
    // place in an order.
    void flush() override { ++flushes; }
    void track(std::string_view, const nlohmann::json&) override {}
    void registerSuperProperties(const nlohmann::json&) override {}
    std::atomic<int> flushes{0};

private:
    StepLog& m_log;
};

class FakeAppAnalytics final : public AppAnalytics {
public:
    explicit FakeAppAnalytics(StepLog& log) : m_log(log) {}
    void configure() override { m_log.add("app analytics configure"); }
    void setLogLevel(AppAnalyticsLogLevel level) override {
        m_log.add(level == AppAnalyticsLogLevel::error ? "app analytics level error" : "app analytics level other");
    }
    void setUserProperty(std::string_view name, const std::optional<std::string>& value) override {
        // The placeholder makes a property set without a value visible in the log, distinct from
        // one that was never set.
        m_log.add("app analytics " + std::string(name) + "=" + value.value_or("<none>"));
    }

private:
    StepLog& m_log;
};

class FakeAudioSession final : public AudioSession {
public:
    // `categoryWorks` is the answer setCategory() gives, which lets a test follow the refusal
    // path.
    FakeAudioSession(StepLog& log, bool categoryWorks) : m_log(log), m_categoryWorks(categoryWorks) {}
    bool setCategory(AudioSessionCategory, std::uint32_t options) override {
        std::ostringstream step;
        // The raw option bits are logged in hexadecimal, so the expected step pins the exact mask.
        step << "audio category 0x" << std::hex << options;
        m_log.add(step.str());
        return m_categoryWorks;
    }
    bool setActive(bool active) override {
        m_log.add(active ? "audio active" : "audio inactive");
        return true;
    }

private:
    StepLog& m_log;
    bool m_categoryWorks;
};

class AppDelegateTest : public testing::Test {
protected:
    // The resource directory is shared by the whole process. Resetting it keeps a test's temporary
    // bundle, deleted with its folder, from being used by the next test.
    void TearDown() override { Resources::setDirectory({}); }

    // Sets only the settings, the rule store and the clock; every other service stays as
    // AppServices leaves it. `store` is passed as a pointer, so it must outlive the delegate.
    AppServices baseServices(Settings& store, std::shared_ptr<ContentRuleListStore> rules = nullptr) {
        AppServices services;
        services.settings = &store;
        services.ruleListStore = std::move(rules);
        services.now = [] { return LAUNCH_TIME; };
        return services;
    }

    /// Launches with `services` and waits until every rule-list request has completed.
    std::shared_ptr<AppDelegate> launchAndSettle(AppServices services, const RecordingStore& store) {
        auto delegate = AppDelegate::create(std::move(services));
        EXPECT_TRUE(delegate->launch());
        EXPECT_TRUE(test::runUntil([&] { return store.settled(); }));
        // Handing the delegate back keeps it alive for a caller that stores it. It has to exist at
        // least until the requests settle, since a look-up completion starts no compile once it
        // has gone.
        return delegate;
    }

    test::TemporaryDirectory folder;
    std::filesystem::path settingsFile = folder.path() / "settings.json";
    Settings settings{settingsFile};
};

TEST_F(AppDelegateTest, EmptyStoreReceivesEveryDefaultWithTheLaunchTimeInTheDates) {
    // The delegate is a temporary that dies at the end of this statement, so all defaults must
    // have been written by the time launch() returns.
    AppDelegate::create(baseServices(settings))->launch();

    // The numbers are spelled as std::int64_t so that they are held as integers, apart from the
    // booleans. appOpenAdTimer is the one date that is not the launch time itself but two minutes
    // later.
    const std::pair<std::string_view, SettingsValue> expected[] = {
        {"searchEngine", std::int64_t{0}},
        {"chunkNumber", std::int64_t{6}},
        {"interstitialAdTimer", std::int64_t{2}},
        {"appOpenAdTimer", LAUNCH_TIME + 2min},
        {"askReviewTimer", std::int64_t{50}},
        {"lastAskReviewDate", LAUNCH_TIME},
        {"askReviewTries", std::int64_t{0}},
        {"downloadFolder", Strings{}},
        {"enableFileServer", false},
        {"blockPopups", true},
        {"blockAds", true},
        {"didRateApp", false},
        {"firstLaunch", true},
        {"adRulesAvailable", false},
        {"didShowEmbeddedInfo", false},
        {"didShowPageCheck", false},
        {"adRulesVersion", std::int64_t{3}},
        {"historyTabIndex", std::int64_t{0}},
        {"fileOrdering", std::int64_t{0}},
        {"fileSorting", true},
        {"downloadOverWifi", false},
        {"trackAuthSet", false},
    };
    Settings reopened(settingsFile); // what was written reached the file
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reopened.value(key), std::optional<SettingsValue>(value));
    }
    // These two keys get no default and must stay absent, so that a reader can tell they were
    // never set.
    EXPECT_FALSE(reopened.hasValue(SettingsKey::homepageURL));
    EXPECT_FALSE(reopened.hasValue(SettingsKey::lastViewedBrowserTab));
}

TEST_F(AppDelegateTest, StoredValuesAreKeptWhateverTheirTypeAndOnlyMissingKeysAreAdded) {
    // Several values have a type other than the default's, such as text for searchEngine and 1 for
    // fileSorting. The launch may only look at whether a key exists; a check by type would
    // overwrite them.
    test::writeFile(settingsFile, R"({"chunkNumber": 12, "blockAds": false, "searchEngine": "Bing",
        "fileSorting": 1, "downloadFolder": ["Music"], "appOpenAdTimer": {"$date": 5000},
        "homepageURL": "https://example.org/"})");
    // A separate Settings opened after the file was written, since the fixture's own was built
    // before the file existed.
    Settings store(settingsFile);
    AppDelegate::create(baseServices(store))->launch();

    EXPECT_EQ(store.value("chunkNumber"), std::optional<SettingsValue>(std::int64_t{12}));
    EXPECT_EQ(store.value("blockAds"), std::optional<SettingsValue>(false));
    EXPECT_EQ(store.value("searchEngine"), std::optional<SettingsValue>(std::string("Bing")));
    EXPECT_EQ(store.value("fileSorting"), std::optional<SettingsValue>(std::int64_t{1}));
    EXPECT_EQ(store.value("downloadFolder"), std::optional<SettingsValue>(Strings{"Music"}));
    // The stored 5000 is in milliseconds, hence five seconds after the epoch.
    EXPECT_EQ(store.date("appOpenAdTimer"), SettingsDate(5s));
    EXPECT_EQ(store.string("homepageURL"), "https://example.org/");
    EXPECT_EQ(store.value("interstitialAdTimer"), std::optional<SettingsValue>(std::int64_t{2}));
    EXPECT_EQ(store.date("lastAskReviewDate"), LAUNCH_TIME);
}

TEST_F(AppDelegateTest, ALaunchTimeWithoutATimeTwoMinutesLaterLeavesTheAdTimerUnwritten) {
    auto services = baseServices(settings);
    // One minute below the largest date, adding two minutes has no representable result. The ad
    // timer is then left out, while the review date needs no addition and is still written.
    services.now = [] { return SettingsDate::max() - 1min; };
    AppDelegate::create(std::move(services))->launch();
    EXPECT_FALSE(settings.hasValue(SettingsKey::appOpenAdTimer));
    EXPECT_TRUE(settings.hasValue(SettingsKey::lastAskReviewDate));
}

TEST_F(AppDelegateTest, RuleListIsLookedUpWhenCurrentAndCompiledOtherwise) {
    // An empty `available` or `version` means the key is not stored before the launch. `requests`
    // is compared in order, so a look-up must come before the compile that replaces it.
    struct Case {
        const char* name;
        std::optional<bool> available;
        std::optional<std::int64_t> version;
        bool listStored;
        bool bundleHasRules;
        Strings requests;
        bool availableAfter;
    };
    // A look-up happens only when the flag is true and the stored version is 3. Version 2 goes
    // straight to a compile, as does a false flag, even though the list is in the store. A current
    // list that cannot be found causes a look-up followed by a compile, and with no adrules.json
    // in the bundle the compile never starts and the flag ends false.
    const Case cases[] = {
        {"first launch", {}, {}, false, true, {"compile ad-rules"}, true},
        {"current list", true, 3, true, true, {"lookUp ad-rules"}, true},
        {"list of an earlier version", true, 2, true, true, {"compile ad-rules"}, true},
        {"current but gone from the store", true, 3, false, true, {"lookUp ad-rules", "compile ad-rules"}, true},
        {"marked unavailable", false, 3, true, true, {"compile ad-rules"}, true},
        {"bundle without adrules.json", {}, {}, false, false, {}, false},
        {"list gone and no adrules.json", true, 3, false, false, {"lookUp ad-rules"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so neither settings nor stored rules carry over from the
        // one before.
        test::TemporaryDirectory root;
        Settings store(root.path() / "settings.json");
        if (c.available) {
            store.set(SettingsKey::adRulesAvailable, *c.available);
        }
        if (c.version) {
            store.set(SettingsKey::adRulesVersion, *c.version);
        }
        if (c.listStored) {
            // Placing the file directly in the store's folder, named after the identifier, has the
            // effect of an earlier compile without adding a request to the record.
            test::writeFile(root.path() / "rules" / "ad-rules.json", VALID_RULES);
        }
        // An empty path selects the default resources, which contain the rules; the other folder
        // is never created, so adrules.json is not found there.
        Resources::setDirectory(c.bundleHasRules ? std::filesystem::path() : root.path() / "empty-bundle");
        auto rules = std::make_shared<RecordingStore>(root.path() / "rules");

        auto delegate = launchAndSettle(baseServices(store, rules), *rules);

        EXPECT_EQ(rules->requests(), c.requests);
        EXPECT_EQ(store.boolean(SettingsKey::adRulesAvailable), c.availableAfter);
        // The version ends at 3 in every case, including those without a usable list, so
        // availability can be judged only by the flag.
        EXPECT_EQ(store.integer(SettingsKey::adRulesVersion), 3);
    }
}

TEST_F(AppDelegateTest, AfterTheFirstLaunchCompiledTheListTheNextLaunchOnlyLooksItUp) {
    // One store serves both launches, so its record keeps growing: the compile comes from the
    // first launch and the look-up from the second.
    auto rules = std::make_shared<RecordingStore>(folder.path() / "rules");
    launchAndSettle(baseServices(settings, rules), *rules);
    EXPECT_TRUE(settings.boolean(SettingsKey::adRulesAvailable));
    EXPECT_EQ(settings.integer(SettingsKey::adRulesVersion), 3);

    launchAndSettle(baseServices(settings, rules), *rules);
    EXPECT_EQ(rules->requests(), (Strings{"compile ad-rules", "lookUp ad-rules"}));
    EXPECT_TRUE(settings.boolean(SettingsKey::adRulesAvailable));
}

TEST_F(AppDelegateTest, CompileErrorIsLoggedAndLeavesTheListUnavailable) {
    // The first text is valid JSON but an object instead of an array. In the second, rule 0 is
    // fine and rule 1 has a filter with "|", so the message counts from zero and one bad rule
    // refuses the whole list.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"rules": []})", "Could not compile ad rules: The rule list is not a JSON array"},
        // Well-formed JSON that the browser cannot apply is refused as well.
        {R"([{"trigger": {"url-filter": "a"}, "action": {"type": "block"}},
             {"trigger": {"url-filter": "ads|track"}, "action": {"type": "block"}}])",
         "Could not compile ad rules: Rule 1 "},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text);
        test::writeFile(folder.path() / "bundle" / "adrules.json", text);
        Resources::setDirectory(folder.path() / "bundle");
        auto rules = std::make_shared<RecordingStore>(folder.path() / "rules");
        // Created before the launch, so that the message logged during the compile is captured.
        DebugCapture log;

        launchAndSettle(baseServices(settings, rules), *rules);

        EXPECT_TRUE(log.contains(line));
        EXPECT_FALSE(settings.boolean(SettingsKey::adRulesAvailable));
        // A refused list must leave no file behind, or a later look-up could find it.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "rules" / "ad-rules.json"));
    }
}

TEST_F(AppDelegateTest, LookUpCompletionRecompilesAMissingListOnlyWhileTheDelegateExists) {
    struct Case {
        const char* name;
        bool listFound;
        bool delegateAlive;
        bool availableAfter;
        std::size_t compiles;
    };
    // The compile is never answered here, so "no list" shows that the flag is cleared as soon as
    // the look-up fails and not when the compile ends. With the delegate gone the flag is cleared
    // all the same, but no compile starts.
    const Case cases[] = {
        {"list found", true, true, true, 0},
        {"no list", false, true, false, 1},
        {"no list, delegate gone", false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one Settings and the previous one may have cleared the flag, so both
        // keys are set again to force a look-up.
        settings.set(SettingsKey::adRulesAvailable, true);
        settings.set(SettingsKey::adRulesVersion, std::int64_t{3});
        auto rules = std::make_shared<ManualStore>();
        auto delegate = AppDelegate::create(baseServices(settings, rules));
        delegate->launch();
        ASSERT_EQ(rules->lookUps.size(), 1U);
        std::weak_ptr<AppDelegate> watched = delegate;
        if (!c.delegateAlive) {
            delegate.reset();
            // This is the only strong reference, so the delegate must die here although its
            // look-up is still pending. A completion that held it strongly would fail this check.
            EXPECT_TRUE(watched.expired()) << "the pending look-up keeps the delegate alive";
        }

        if (c.listFound) {
            rules->lookUps.front()(
                std::make_shared<const ContentRuleList>(ContentRuleList{"ad-rules", VALID_RULES, nullptr}),
                std::nullopt);
        } else {
            rules->lookUps.front()(nullptr, ContentRuleListError{"no such list"});
        }

        // The completion was called directly above and does its work inside that call, so no
        // waiting is needed.
        EXPECT_EQ(settings.boolean(SettingsKey::adRulesAvailable), c.availableAfter);
        EXPECT_EQ(rules->compiles.size(), c.compiles);
    }
}

TEST_F(AppDelegateTest, LaunchStartsTheOutsideClientsThenHandsOverInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> version;
        bool audioCategoryWorks;
        Strings steps;
    };
    // The two lists differ in two places: a refused audio category is not followed by "audio
    // active", and a missing version is sent as no value instead of being skipped. The refusal
    // does not stop the later steps.
    const Case cases[] = {
        {"version, working audio",
         "1.2.3",
         true,
         {"overlay dark", "crash reporting SECRET +usage +crashes", "audio category 0x65", "audio active",
          "product analytics TOKEN manual every 60000ms", "app analytics configure", "app analytics level error",
          "app analytics app_version=1.2.3", "restoreDownloads", "setupRemoteCommands", "startNetworkHelper"}},
        {"no version, audio category refused",
         std::nullopt,
         false,
         {"overlay dark", "crash reporting SECRET +usage +crashes", "audio category 0x65",
          "product analytics TOKEN manual every 60000ms", "app analytics configure", "app analytics level error",
          "app analytics app_version=<none>", "restoreDownloads", "setupRemoteCommands", "startNetworkHelper"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepLog log;
        auto services = baseServices(settings);
        services.setProgressOverlayDarkStyle = [&] { log.add("overlay dark"); };
        services.crashReporting = std::make_shared<FakeCrashReporting>(log);
        auto analytics = std::make_shared<FakeProductAnalytics>(log);
        services.productAnalytics = analytics;
        services.appAnalytics = std::make_shared<FakeAppAnalytics>(log);
        services.audioSession = std::make_shared<FakeAudioSession>(log, c.audioCategoryWorks);
        // The check runs inside the hook, because after launch() returns it could no longer tell
        // whether the defaults came before or after the restore.
        services.restoreDownloads = [&] {
            // Downloads are restored after every default is in place.
            EXPECT_TRUE(settings.hasValue(SettingsKey::trackAuthSet));
            log.add("restoreDownloads");
        };
        services.setupRemoteCommands = [&] { log.add("setupRemoteCommands"); };
        services.startNetworkHelper = [&] { log.add("startNetworkHelper"); };
        services.crashReportingSecret = "SECRET";
        services.analyticsToken = "TOKEN";
        services.appVersion = c.version;

        auto delegate = AppDelegate::create(std::move(services));
        EXPECT_TRUE(delegate->launch());

        EXPECT_EQ(log.steps(), c.steps);
        // launch() also makes the given client the shared one, which the rest of the program
        // reaches through Analytics::shared().
        EXPECT_EQ(Analytics::shared(), analytics);
        EXPECT_TRUE(delegate->firstAppLaunch);
    }
}

TEST_F(AppDelegateTest, LocalClientsWriteTheirEventsAsJsonLinesUnderApplicationSupport) {
    // These services use the process-wide Settings and the application support folder, not the
    // fixture's temporary ones, so the checks read from there.
    auto services = AppServices::withLocalClients();
    // Passed as a copy, because `services` is needed below to compare the analytics client.
    auto delegate = AppDelegate::create(services);
    delegate->launch();
    ASSERT_TRUE(test::runUntil([] { return Settings::shared().boolean(SettingsKey::adRulesAvailable); }));
    EXPECT_EQ(Analytics::shared(), services.productAnalytics);

    // Super properties are added to events tracked afterwards, so this must come first. The event
    // below is expected to carry both "App Locale" and its own "host".
    Analytics::shared()->registerSuperProperties({{"App Locale", "en"}});
    Analytics::shared()->track("Download Started", {{"host", "example.org"}});
    bool finished = false;
    delegate->prepareToQuit(5s, [&] { finished = true; });
    // The file is read only after quitting has finished, by which time the tracked event must have
    // been written.
    ASSERT_TRUE(test::runUntil([&] { return finished; }));

    std::vector<nlohmann::json> entries;
    std::istringstream lines(test::readFile(Paths::applicationSupport() / "events.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        entries.push_back(nlohmann::json::parse(line));
        EXPECT_TRUE(entries.back().contains("time"));
    }
    // Returns the first entry of a client, so the checks below depend on the order of that
    // client's lines in the file.
    const auto find = [&](const char* client) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const nlohmann::json& entry) { return entry["client"] == client; });
        return found == entries.end() ? nlohmann::json() : *found;
    };
    EXPECT_EQ(find("crash-reporting")["services"], nlohmann::json({"usage-analytics", "crash-reports"}));
    EXPECT_EQ(find("crash-reporting")["secretConfigured"], std::string(build::CRASH_REPORTING_SECRET) != "");
    EXPECT_EQ(find("app-analytics")["userProperty"], "app_version");
    EXPECT_EQ(find("app-analytics")["value"], build::VERSION);
    const auto event = find("product-analytics");
    EXPECT_EQ(event["event"], "Download Started");
    EXPECT_EQ(event["properties"], nlohmann::json({{"App Locale", "en"}, {"host", "example.org"}}));
}

TEST_F(AppDelegateTest, PrepareToQuitFinishesOnceWhenTheWorkIsDoneOrTheDeadlinePasses) {
    // The three ways quitting can go: no work to wait for, work that reports its end from a second
    // thread, and work that never reports in time.
    enum class Work { none, finishesOnAnotherThread, neverFinishes };
    for (const auto work : {Work::none, Work::finishesOnAnotherThread, Work::neverFinishes}) {
        SCOPED_TRACE(static_cast<int>(work));
        StepLog log;
        auto services = baseServices(settings);
        auto analytics = std::make_shared<FakeProductAnalytics>(log);
        services.productAnalytics = analytics;
        // Declared outside the hooks that fill them, so the callback and the thread are still
        // there once prepareToQuit() has returned.
        std::function<void()> lateDone;
        std::thread worker;
        if (work == Work::finishesOnAnotherThread) {
            services.beforeQuit = [&](std::function<void()> done) { worker = std::thread(std::move(done)); };
        } else if (work == Work::neverFinishes) {
            services.beforeQuit = [&](std::function<void()> done) { lateDone = std::move(done); };
        }
        // Sharing stops at once, before the work is waited for.
        bool sharingStopped = false;
        services.stopNetworkHelper = [&] { sharingStopped = true; };
        auto delegate = AppDelegate::create(std::move(services));
        int finished = 0;
        // With 50ms the deadline soon decides the case that never finishes. The 60s in the other
        // cases leave the end to the work itself.
        const auto deadline = work == Work::neverFinishes ? 50ms : 60s;

        delegate->prepareToQuit(deadline, [&] { ++finished; });
        // Checked before any waiting, so stopping the sharing must happen inside prepareToQuit().
        EXPECT_TRUE(sharingStopped);
        EXPECT_TRUE(test::runUntil([&] { return finished > 0; }));

        if (worker.joinable()) {
            // A std::thread that is still joinable when destroyed terminates the program, so the
            // worker is joined in the round that started it.
            worker.join();
        }
        if (lateDone) {
            lateDone(); // the work ends after the deadline: nothing more happens
        }
        // Runs whatever is still queued on the main loop, so that a second finish would be counted
        // before the check below.
        test::mainLoop().drain();
        EXPECT_EQ(finished, 1);
        // Analytics are flushed once per quit, whether the work ended or the deadline passed.
        EXPECT_EQ(analytics->flushes.load(), 1);
    }
}

} // namespace
} // namespace vorn
