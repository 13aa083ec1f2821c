/*
 * Runs clearBrowserData against a real browser screen whose homepage and search engines all point
 * to a scripted local server. The server's request counts and the cookies seen by page scripts
 * show what was loaded and what was removed. Server and profile live for the whole run, while init
 * and cleanup renew the settings, the database and their folder around each slot and data row. A
 * slot sets the homepage before makeScreen, because the first tab loads it on creation. The last
 * slot needs no browser: it tests the marking and later removal of site data on plain folders.
 */
#include "shell/browser/BrowserDataClearing.h"

#include "core/downloads/DownloadManager.h"
#include "core/foundation/Settings.h"
#include "shell/app/QtMainQueue.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/SiteDataRemoval.h"
#include "shell/browser/WebView.h"
#include "tests/support/ScriptedServer.h"
#include "tests/shell/browser/BrowserTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace vorn;
using vorn::shell::BrowserViewController;

namespace {

constexpr int LOAD_TIMEOUT_MS = 20'000;

std::string page(const std::string& title) {
    return "<!doctype html><html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
}

} // namespace

class BrowserDataClearingTest : public QObject {
    Q_OBJECT

public:
    explicit BrowserDataClearingTest(std::filesystem::path home) : m_home(std::move(home)) {}

private:
    std::filesystem::path m_home;
    // Declared before the profile and the screen, and so destroyed after them: members go in
    // reverse order.
    test::ScriptedServer server;
    // One profile serves all slots, so its cookies and any removal mark last beyond the slot that
    // made them.
    std::unique_ptr<shell::BrowserProfile> profile;
    std::unique_ptr<test::TemporaryDirectory> folder;
    std::unique_ptr<Settings> settings;
    DatabasePtr database;
    std::unique_ptr<BrowserViewController> screen;

    void makeScreen() {
        shell::BrowserScreenServices services;
        services.tab.profile = profile.get();
        services.tab.settings = settings.get();
        services.tab.downloadManager = DownloadManager::make();
        services.tab.history = std::make_shared<HistoryEntryStore>(database);
        services.database = database;
        const std::string origin = server.url("");
        // With every engine on the local server, a start page taken from the search engine shows
        // up as a request for "/".
        services.endpoints =
            SearchEndpoints{.google = origin, .bing = origin, .duckDuckGo = origin, .suggestions = origin};
        screen = std::make_unique<BrowserViewController>(std::move(services));
        screen->resize(800, 600);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    void waitForPage(shell::WebView* tab, const std::string& path) {
        const bool loaded = QTest::qWaitFor(
            [&] {
                // The address can match while the page is still loading, so full progress is
                // required as well.
                const auto url = tab->lastVisitedUrl().value();
                return url && url->text == server.url(path) && tab->estimatedProgress().value() >= 1.0;
            },
            LOAD_TIMEOUT_MS);
        // A failure here marks the test as failed but returns only from this helper; the calling
        // slot carries on.
        QVERIFY2(loaded, path.c_str());
    }

    void loadAndWait(shell::WebView* tab, const std::string& path) {
        tab->load(QUrl(QString::fromStdString(server.url(path))));
        waitForPage(tab, path);
    }

private slots:
    void initTestCase() {
        server.route("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(page("Engine"), "text/html");
        });
        for (const std::string name : {"home", "a", "b"}) {
            // The name is captured by value because the handler runs long after the loop variable
            // is gone.
            server.route("/" + name + ".html", [name](const httplib::Request&, httplib::Response& response) {
                response.set_content(page(name), "text/html");
            });
        }
        server.route("/login.html", [](const httplib::Request&, httplib::Response& response) {
            // Max-Age makes this a persistent cookie, and without HttpOnly page scripts can read
            // it through document.cookie.
            response.set_header("Set-Cookie", "session=kept; Max-Age=3600; Path=/");
            response.set_content(page("login"), "text/html");
        });
        profile = std::make_unique<shell::BrowserProfile>(m_home / "web", m_home / "web-cache");
    }

    void init() {
        folder = std::make_unique<test::TemporaryDirectory>();
        settings = std::make_unique<Settings>(folder->path() / "settings.json");
        database = Database::open(folder->path() / "records.sqlite3");
    }

    void cleanup() {
        // The screen goes first because it was given the settings pointer and the database; the
        // folder holding their files goes last.
        screen.reset();
        QTest::qWait(50); // the closed tabs' deferred deletes
        database.reset();
        settings.reset();
        folder.reset();
    }

    void clearingLeavesOneTabOnTheHomepageWithoutThePagesCookies() {
        settings->set(SettingsKey::homepageURL, server.url("/home.html"));
        makeScreen();
        shell::WebView* first = screen->currentWebView();
        waitForPage(first, "/home.html");
        loadAndWait(first, "/login.html");
        // Confirms that the cookie is there to begin with; otherwise its absence after clearing
        // would prove nothing.
        QCOMPARE(test::runScript(*first, QStringLiteral("document.cookie")).toString(), QStringLiteral("session=kept"));
        const std::string second = screen->newTab();
        waitForPage(screen->webView(second), "/home.html");
        loadAndWait(screen->webView(second), "/a.html");
        screen->newTab();
        QCOMPARE(screen->tabSet().count(), std::size_t{3});

        shell::clearBrowserData(*profile, screen.get(), *settings);
        QCOMPARE(screen->tabSet().count(), std::size_t{1});
        // Clearing closes tabs, so the remaining one is fetched anew instead of relying on the
        // earlier pointers.
        shell::WebView* left = screen->currentWebView();
        QVERIFY(left);
        waitForPage(left, "/home.html");
        // Clearing leaves a mark in the profile's storage folder, the one removeMarkedSiteData
        // acts on at a later start.
        QVERIFY(std::filesystem::exists(m_home / "web" / ".remove-site-data"));
        // The cookie store empties on the engine's own thread.
        QVERIFY(QTest::qWaitFor(
            [&] { return test::runScript(*left, QStringLiteral("document.cookie")).toString().isEmpty(); }, 5000));
    }

    // Qt Test calls this before init, so it may use the server started in initTestCase but not the
    // settings. The slot of the same name then runs once for each row, with its own init and
    // cleanup.
    void theStartPageIsTheHomepageElseTheSearchEnginesAndNothingWhenInvalid_data() {
        QTest::addColumn<QString>("homepage"); // "-" for none
        QTest::addColumn<QString>("loaded");   // the path asked for; empty for no load
        QTest::newRow("homepage") << QString::fromStdString(server.url("/b.html")) << "/b.html";
        QTest::newRow("no homepage") << "-"
                                     << "/";
        // A homepage that is set but invalid does not fall back to the search engine: no load is
        // expected at all.
        QTest::newRow("not a URL") << "home page"
                                   << "";
    }

    void theStartPageIsTheHomepageElseTheSearchEnginesAndNothingWhenInvalid() {
        QFETCH(QString, homepage);
        QFETCH(QString, loaded);
        settings->set(SettingsKey::homepageURL, server.url("/home.html"));
        makeScreen();
        QVERIFY(QTest::qWaitFor([&] { return server.requestCount("/home.html") > 0; }, LOAD_TIMEOUT_MS));
        QTest::qWait(200);
        // The homepage changes only after the screen has opened, so a request for the new address
        // must come from clearing, which reads the settings afresh.
        if (homepage == "-") {
            settings->remove(SettingsKey::homepageURL);
        } else {
            settings->set(SettingsKey::homepageURL, homepage.toStdString());
        }
        // The server keeps counting across rows and slots, so only growth beyond these values
        // tells of a new load.
        const std::size_t rootBefore = server.requestCount("/");
        const std::size_t bBefore = server.requestCount("/b.html");

        shell::clearBrowserData(*profile, screen.get(), *settings);
        if (loaded.isEmpty()) {
            // Nothing signals that a load did not happen, so the test gives one a second to appear
            // and then compares both counts.
            QTest::qWait(1000);
            QCOMPARE(server.requestCount("/"), rootBefore);
            QCOMPARE(server.requestCount("/b.html"), bBefore);
        } else {
            const std::string path = loaded.toStdString();
            const std::size_t before = path == "/" ? rootBefore : bBefore;
            QVERIFY(QTest::qWaitFor([&] { return server.requestCount(path) > before; }, LOAD_TIMEOUT_MS));
        }
        QCOMPARE(screen->tabSet().count(), std::size_t{1});
    }

    void markedSiteDataGoesAtTheNextStartAndUnmarkedStays() {
        test::TemporaryDirectory storage;
        test::writeFile(storage.path() / "Local Storage" / "leveldb" / "000003.log", "page data");
        test::writeFile(storage.path() / "IndexedDB" / "db", "page data");
        // Without a mark the call succeeds and leaves the data alone.
        QVERIFY(shell::removeMarkedSiteData(storage.path()));
        QVERIFY(std::filesystem::exists(storage.path() / "IndexedDB" / "db"));

        QVERIFY(shell::markSiteDataForRemoval(storage.path()));
        QVERIFY(shell::removeMarkedSiteData(storage.path()));
        // Being empty means that the mark went together with the data, so another start would
        // remove nothing.
        QVERIFY(std::filesystem::is_empty(storage.path()));

        // A folder that cannot be emptied keeps its mark, so the next start tries again.
        if (geteuid() != 0) {
            // Read and execute without write permission lets the folder be listed but its file not
            // be unlinked. Root bypasses these bits, hence the test of the user id above.
            test::writeFile(storage.path() / "Session Storage" / "x", "page data");
            QVERIFY(shell::markSiteDataForRemoval(storage.path()));
            std::filesystem::permissions(storage.path() / "Session Storage",
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            QVERIFY(!shell::removeMarkedSiteData(storage.path()));
            // Write permission returns before the retry. No new mark is set, so the success below
            // shows that the failed attempt kept the old one.
            std::filesystem::permissions(storage.path() / "Session Storage", std::filesystem::perms::owner_all);
            QVERIFY(shell::removeMarkedSiteData(storage.path()));
            QVERIFY(std::filesystem::is_empty(storage.path()));
        }
    }
};

// QTEST_MAIN creates the test object without arguments, which does not fit a class whose
// constructor needs a home folder.
VORN_BROWSER_TEST_MAIN(BrowserDataClearingTest)

#include "BrowserDataClearingTest.moc"
