// A tab applying the compiled ad rules to pages served on 127.0.0.1: a third-party ad
// script never reaches the server while the page's own scripts load, a hidden element
// stays hidden, turning blocking off takes effect at the next navigation, and a list
// that comes in after the page loaded still hides what that page shows.
#include "core/app/LocalContentRuleListStore.h"
#include "core/foundation/Debug.h"
#include "core/foundation/SettingsKeys.h"
#include "tests/shell/browser/BrowserTestSupport.h"
#include "tests/support/ScriptedServer.h"

#include <QSignalSpy>

#include <atomic>
#include <mutex>

using namespace vorn;
using test::ScriptedServer;

namespace {

// Scripts named ads.js are blocked from other sites only; #banner is hidden everywhere.
constexpr const char* RULES = R"([
  {"trigger": {"url-filter": "/ads\\.js", "load-type": ["third-party"]}, "action": {"type": "block"}},
  {"trigger": {"url-filter": ".*"}, "action": {"type": "css-display-none", "selector": "#banner"}}
])";

constexpr const char* AD_HOST = "ads.example.net";

// Holds every look-up until `release`, then answers it from the store it wraps.
class HeldStore final : public ContentRuleListStore {
public:
    explicit HeldStore(std::shared_ptr<ContentRuleListStore> inner) : m_inner(std::move(inner)) {}

    // Nothing is answered here: the completion is parked with its identifier, so the asking tab
    // stays without rules until release.
    void lookUpContentRuleList(std::string identifier, Completion completion) override {
        std::lock_guard lock(m_mutex);
        m_held.emplace_back(std::move(identifier), std::move(completion));
    }
    // Compiling is not held back; it goes straight to the wrapped store.
    void compileContentRuleList(std::string identifier, std::string encoded, Completion completion) override {
        m_inner->compileContentRuleList(std::move(identifier), std::move(encoded), std::move(completion));
    }
    std::size_t held() const {
        std::lock_guard lock(m_mutex);
        return m_held.size();
    }
    void release() {
        std::vector<std::pair<std::string, Completion>> held;
        {
            // The list is taken out under the lock but answered outside it. A completion that
            // looks up again needs the same non-recursive mutex and would deadlock if it were
            // still held. Such a look-up lands in the emptied list and waits for the next release.
            std::lock_guard lock(m_mutex);
            held.swap(m_held);
        }
        for (auto& [identifier, completion] : held) {
            m_inner->lookUpContentRuleList(identifier, std::move(completion));
        }
    }

private:
    std::shared_ptr<ContentRuleListStore> m_inner;
    // Mutable so that the const count in held can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, Completion>> m_held;
};

} // namespace

// The rules are compiled once into a store that the tests share, while init builds a new server
// and host for each test. This keeps request counts and tabs from carrying over from one test to
// the next.
class BrowserTabContentBlockingTest : public QObject {
    Q_OBJECT

public:
    explicit BrowserTabContentBlockingTest(std::filesystem::path home) : m_home(std::move(home)) {}

private:
    std::filesystem::path m_home;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<shell::BrowserProfile> profile;
    std::shared_ptr<LocalContentRuleListStore> store;
    std::unique_ptr<test::RecordingHost> host;

    // The store is a parameter so that a test can put a held or an empty one in place of the
    // compiled one. The profile is passed as a raw pointer, so every host has to be gone before
    // the profile is.
    shell::WebViewServices services(std::shared_ptr<ContentRuleListStore> rules) {
        shell::WebViewServices made;
        made.profile = profile.get();
        made.settings = &Settings::shared();
        made.ruleListStore = std::move(rules);
        made.idiom = DeviceIdiom::pad;
        return made;
    }

    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }

    // A tab of `host` after its start page loaded.
    shell::WebView* newTab() {
        auto* tab = host->webView(host->newTab());
        // The spy is connected before setup begins the start page, since a loadFinished sent
        // earlier would be missed. A timeout of the wait is not reported here; the tab is returned
        // either way.
        QSignalSpy finished(tab->webView()->page(), &QWebEnginePage::loadFinished);
        tab->setup(false, std::nullopt);
        tab->show();
        (void)test::waitUntil([&] { return !finished.isEmpty(); }, 15000);
        return tab;
    }

    // The hosts whose ads.js ran in the page, in order.
    QStringList adScriptsRan(shell::WebView& tab) {
        // With both scripts run the joined text is "own ads.example.net", which splits into two
        // entries. With none run it is empty, and skipping empty parts gives an empty list instead
        // of one blank entry.
        return test::runScript(tab, "(window.ranFrom || []).join(' ')").toString().split(' ', Qt::SkipEmptyParts);
    }

    // Reads the computed style, so a rule applied from outside the page's own markup shows as
    // "none"; a div left alone gives "block".
    QString bannerDisplay(shell::WebView& tab) {
        return test::runScript(tab, "getComputedStyle(document.getElementById('banner')).display").toString();
    }

    std::size_t adHostRequests() const {
        std::size_t count = 0;
        for (const auto& request : server->requests()) {
            const auto hostHeader = request.header("Host");
            // The comparison adds 0 or 1. Only the start of the header is compared because it
            // carries the port as well, as in "ads.example.net:40123". The page's own /ads.js has
            // the same path but another host and is not counted.
            count += request.path == "/ads.js" && hostHeader && hostHeader->starts_with(AD_HOST);
        }
        return count;
    }

private slots:
    void initTestCase() {
        Settings::reloadShared();
        profile = std::make_unique<shell::BrowserProfile>();
        store = std::make_shared<LocalContentRuleListStore>(m_home / "content-rules");
        // Atomic because the completion may run on another thread than the one waiting below.
        std::atomic<bool> compiled = false;
        std::optional<ContentRuleListError> failure;
        store->compileContentRuleList(
            BrowserTabPageLife::AD_RULES_IDENTIFIER, RULES,
            [&](std::shared_ptr<const ContentRuleList>, std::optional<ContentRuleListError> error) {
                // The error is stored before the flag is set, so whoever sees the flag as true
                // also sees the finished error.
                failure = std::move(error);
                compiled = true;
            });
        QVERIFY(test::waitUntil([&] { return compiled.load(); }));
        QVERIFY2(!failure, failure ? failure->description.c_str() : "");
    }

    void init() {
        // Settings are shared by the whole process and one test turns blocking off, so both values
        // are put back before each test.
        Settings::shared().set(SettingsKey::blockAds, true);
        Settings::shared().set(SettingsKey::adRulesAvailable, true);
        server = std::make_unique<ScriptedServer>();
        const std::string adScript =
            "http://" + std::string(AD_HOST) + ":" + std::to_string(server->port()) + "/ads.js";
        server->route("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><title>Home</title></html>", "text/html");
        });
        // The page loads its own ads.js and one from another site.
        server->route("/page", [adScript](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>Page</title><script src=\"/ads.js\"></script>"
                                 "<script src=\"" +
                                     adScript +
                                     "\"></script></head>"
                                     "<body><div id=\"banner\">Advert</div><p id=\"text\">Text</p></body></html>",
                                 "text/html");
        });
        // One route answers for both hosts, and the script it sends appends its origin to
        // window.ranFrom. That array therefore records which copies ran, and in which order.
        server->route("/ads.js", [](const httplib::Request& request, httplib::Response& response) {
            const std::string from =
                request.get_header_value("Host").substr(0, std::string_view(AD_HOST).size()) == AD_HOST ? AD_HOST
                                                                                                        : "own";
            response.set_content("window.ranFrom = (window.ranFrom || []).concat(['" + from + "']);",
                                 "text/javascript");
        });
        host = std::make_unique<test::RecordingHost>(services(store));
        host->homeUrl = server->url("/");
    }

    void cleanup() {
        // The host goes first, so its tabs are gone before the server that they load from.
        host.reset();
        server.reset();
    }

    // Runs after the last cleanup, when no host is left that points to the profile.
    void cleanupTestCase() { profile.reset(); }

    void thirdPartyAdsAreBlockedOwnScriptsLoadAndTheBannerIsHidden() {
        auto* tab = newTab();
        // The start page's navigation looked the list up; it applies from the next loads.
        QVERIFY(test::waitUntil([&] { return tab->contentRules() != nullptr; }));
        QVERIFY(test::loadAndWait(*tab, url("/page")));
        QCOMPARE(adScriptsRan(*tab), QStringList{"own"});
        // Zero requests show that the script was stopped before it reached the network, not merely
        // kept from running.
        QCOMPARE(adHostRequests(), std::size_t{0});
        QCOMPARE(bannerDisplay(*tab), QStringLiteral("none"));
        // The paragraph is the control: it has to stay visible, so hiding is limited to the rule's
        // selector.
        QCOMPARE(test::runScript(*tab, "getComputedStyle(document.getElementById('text')).display").toString(),
                 QStringLiteral("block"));
    }

    void blockingTurnedOffEndsAtTheNextNavigation() {
        auto* tab = newTab();
        QVERIFY(test::waitUntil([&] { return tab->contentRules() != nullptr; }));
        Settings::shared().set(SettingsKey::blockAds, false);
        // Nothing changes until the tab navigates.
        QVERIFY(tab->contentRules() != nullptr);
        QVERIFY(test::loadAndWait(*tab, url("/page")));
        QCOMPARE(tab->contentRules(), nullptr);
        // Without rules both scripts run, in the order of their tags in the page.
        QCOMPARE(adScriptsRan(*tab), (QStringList{"own", AD_HOST}));
        QCOMPARE(adHostRequests(), std::size_t{1});
        QCOMPARE(bannerDisplay(*tab), QStringLiteral("block"));
    }

    void aListThatComesAfterThePageLoadedHidesWhatItShows() {
        // This replaces the host that init made. The wrapper still reads from the compiled store,
        // so the list exists and only its arrival is delayed.
        auto held = std::make_shared<HeldStore>(store);
        host = std::make_unique<test::RecordingHost>(services(held));
        host->homeUrl = server->url("/");
        auto* tab = newTab();
        // The start page's navigation has made its one look-up, which is now parked; the page
        // below therefore loads without rules.
        QCOMPARE(held->held(), std::size_t{1});
        QVERIFY(test::loadAndWait(*tab, url("/page")));
        QCOMPARE(bannerDisplay(*tab), QStringLiteral("block"));
        QCOMPARE(adHostRequests(), std::size_t{1});

        // From here the rules arrive with no navigation in between, so a banner that disappears
        // was hidden in the page already open.
        held->release();
        QVERIFY(test::waitUntil([&] { return tab->contentRules() != nullptr; }));
        QVERIFY(test::waitUntil([&] { return bannerDisplay(*tab) == QStringLiteral("none"); }));
        // The page keeps what it loaded; the next load of it is blocked and hidden as well.
        QCOMPARE(adScriptsRan(*tab), (QStringList{"own", AD_HOST}));
        QVERIFY(test::loadAndWait(*tab, url("/page")));
        QCOMPARE(adScriptsRan(*tab), QStringList{"own"});
        // Still the one request from the first load, so the second load asked the ad host for
        // nothing.
        QCOMPARE(adHostRequests(), std::size_t{1});
        QCOMPARE(bannerDisplay(*tab), QStringLiteral("none"));
    }

    void aFailedLookUpIsLoggedAndLeavesThePageUnblocked() {
        // A store holding no list at all answers with an error.
        host = std::make_unique<test::RecordingHost>(
            services(std::make_shared<LocalContentRuleListStore>(m_home / "no-rules")));
        host->homeUrl = server->url("/");
        // The capture has to exist before the tab, because the start page's navigation already
        // triggers the failing look-up.
        DebugCapture log;
        auto* tab = newTab();
        QVERIFY(test::waitUntil([&] { return log.contains(BrowserTabPageLife::AD_RULES_LOOKUP_FAILED); }));
        QVERIFY(test::loadAndWait(*tab, url("/page")));
        QCOMPARE(tab->contentRules(), nullptr);
        QCOMPARE(adScriptsRan(*tab), (QStringList{"own", AD_HOST}));
        // Blocking went off, so every navigation tries again.
        QVERIFY(test::waitUntil([&] { return log.count(BrowserTabPageLife::AD_RULES_LOOKUP_FAILED) >= 2; }));
    }
};

VORN_BROWSER_TEST_MAIN(BrowserTabContentBlockingTest)
#include "BrowserTabContentBlockingTest.moc"
