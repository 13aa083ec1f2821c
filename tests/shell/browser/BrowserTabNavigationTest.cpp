// A tab deciding navigations against pages served on 127.0.0.1: links to files become
// download offers, pages open, engine downloads are offered and never written, pop-ups,
// logins and keep-in-tab links.
#include "core/downloads/DatabaseDownloadTaskStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/Debug.h"
#include "core/foundation/SettingsKeys.h"
#include "tests/shell/browser/BrowserTestSupport.h"
#include "tests/support/ScriptedServer.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace vorn;
using test::ScriptedServer;

namespace {

// Both arguments go into the markup unescaped, so they must not break its quoting. The extra text
// becomes further attributes: "/data" with download="data.txt" gives a link that names its own
// file.
std::string linkPage(const std::string& href, const std::string& extra = {}) {
    return "<html><head><title>Links</title></head><body><a id=\"link\" " + extra + " href=\"" + href +
           "\">link</a></body></html>";
}

// An answer with one "Content-Type" (the server's byte helpers add their own).
ScriptedServer::Handler answer(std::string body, std::string type, int status = 200, std::string disposition = {}) {
    // Everything is captured by copy because the handler is called long after this function has
    // returned.
    return [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        // An empty disposition leaves the header out altogether instead of sending it blank.
        if (!disposition.empty()) {
            response.set_header("Content-Disposition", disposition);
        }
        response.set_content(body, type);
    };
}

ScriptedServer::Handler html(std::string body) {
    return answer(std::move(body), "text/html");
}

} // namespace

// Each test, and each data row, gets a new server, manager, host and tab from init, with the home
// page already loaded. A test then routes a page with a link, loads it, clicks the link and
// watches what the tab does: prompt, navigation, new tab or banner.
class BrowserTabNavigationTest : public QObject {
    Q_OBJECT

public:
    explicit BrowserTabNavigationTest(std::filesystem::path home) : m_home(std::move(home)) {}

private:
    std::filesystem::path m_home;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<shell::BrowserProfile> profile;
    std::shared_ptr<DownloadManager> manager;
    std::unique_ptr<test::RecordingHost> host;
    // Borrowed from the host and replaced by each init. It must not be used after the host's tabs
    // are cleared.
    shell::WebView* tab = nullptr;

    // The probe limit of 5 s is shorter than the 10 s that waitForPrompt allows. The profile is
    // passed as a raw pointer, so the host must be destroyed before it.
    shell::WebViewServices services() {
        shell::WebViewServices made;
        made.profile = profile.get();
        made.settings = &Settings::shared();
        made.downloadManager = manager;
        made.idiom = DeviceIdiom::pad;
        made.probeTimeout = std::chrono::seconds(5);
        return made;
    }

    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }

    // The click is made by script on the element itself, so the link needs no position or
    // visibility on screen. The trailing true gives the script a plain value to return.
    void click(shell::WebView& view, const char* id = "link") {
        test::runScript(view, QStringLiteral("document.getElementById('%1').click(); true").arg(QLatin1String(id)));
    }

    // Returns null when no prompt appears within 10 s, so callers check the pointer before they
    // use it.
    shell::AlertDialog* waitForPrompt(shell::WebView& view) {
        (void)test::waitUntil([&] { return view.downloadPrompt() != nullptr; }, 10000);
        return view.downloadPrompt();
    }

private slots:
    void initTestCase() {
        Settings::reloadShared();
        // Installed before init makes the first manager.
        DownloadTaskStore::install(std::make_shared<DatabaseDownloadTaskStore>());
        profile = std::make_unique<shell::BrowserProfile>();
    }

    void init() {
        server = std::make_unique<ScriptedServer>();
        manager = DownloadManager::make();
        host = std::make_unique<test::RecordingHost>(services());
        host->homeUrl = server->url("/");
        server->route("/", html("<html><title>Home</title></html>"));
        tab = host->webView(host->newTab());
        // The start page's load ends before a test loads its own page.
        QSignalSpy started(tab->webView()->page(), &QWebEnginePage::loadFinished);
        // Setup begins the start page, so the spy must already be connected or a quick
        // loadFinished would go unnoticed.
        tab->setup(false, std::nullopt);
        tab->show();
        (void)test::waitUntil([&] { return !started.isEmpty(); }, 10000);
        // The setting is shared by the process and the pop-up test turns it off, so each test
        // starts with blocking on again.
        Settings::shared().set(SettingsKey::blockPopups, true);
    }

    void cleanup() {
        test::closeDialogs();
        // Tasks are cancelled while the server still runs and before the map lets go of them, so
        // that no transfer is left behind for the next test.
        for (const auto& [id, task] : manager->downloadTasks) {
            task->cancel();
        }
        manager->downloadTasks.clear();
        host.reset();
        server.reset();
    }

    void cleanupTestCase() {
        // The files are looked for once the profile is gone. The three names belong to downloads
        // that the engine began itself; file.zip is not among them because the manager may fetch
        // that one when its prompt is accepted.
        profile.reset();
        // The engine wrote none of the files it was offered.
        for (const char* name : {"report.csv", "data.txt", "second.txt"}) {
            QVERIFY2(test::filesNamed(m_home, name).empty(), name);
        }
    }

    void linksToFilesAreProbedAndOfferedPagesOpen_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("disposition");
        QTest::addColumn<QString>("prompt"); // empty: the page opens
        // With no disposition the name comes from the path, so "/file.zip" is offered as
        // "file.zip".
        QTest::newRow("file") << "/file.zip" << 200 << "application/zip"
                              << ""
                              << "Download file.zip?";
        // The name in the disposition wins over the path: the link ends in "get.zip" but the
        // prompt says "Report 2026.zip".
        QTest::newRow("named") << "/get.zip" << 200 << "application/zip"
                               << "attachment; filename=\"Report 2026.zip\""
                               << "Download Report 2026.zip?";
        // The answer's type decides and not the link's ending: HTML behind "/html.zip" opens as a
        // page, even with a charset after the type.
        QTest::newRow("page") << "/html.zip" << 200 << "text/html; charset=utf-8"
                              << ""
                              << "";
        // Also HTML, but with status 404, and it is offered as a file. The type alone is thus not
        // enough to open a page.
        QTest::newRow("404") << "/missing.zip" << 404 << "text/html"
                             << ""
                             << "Download missing.zip?";
    }

    void linksToFilesAreProbedAndOfferedPagesOpen() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, type);
        QFETCH(QString, disposition);
        QFETCH(QString, prompt);
        server->route(path.toStdString(), answer("<html><title>Zip page</title></html>", type.toStdString(), status,
                                                 disposition.toStdString()));
        server->route("/links", html(linkPage(path.toStdString())));
        QVERIFY(test::loadAndWait(*tab, url("/links")));
        click(*tab);
        if (prompt.isEmpty()) {
            // The address changes only after the probe has been answered, so it is polled instead
            // of compared at once.
            QTRY_COMPARE_WITH_TIMEOUT(tab->url().path(), path, 10000);
            QCOMPARE(tab->downloadPrompt(), nullptr);
            return;
        }
        auto* dialog = waitForPrompt(*tab);
        QVERIFY(dialog);
        QCOMPARE(dialog->titleText(), prompt);
        QCOMPARE(tab->url().path(), QStringLiteral("/links"));
        // The probe was a GET that carried the page as referer and the tab's agent.
        const auto requests = server->requests();
        // The prompt has not been answered yet, so the first request for the path is the probe's.
        const auto probe = std::find_if(requests.begin(), requests.end(),
                                        [&](const auto& request) { return request.path == path.toStdString(); });
        QVERIFY(probe != requests.end());
        QCOMPARE(probe->method, std::string("GET"));
        QCOMPARE(probe->header("Referer"), std::optional<std::string>(server->url("/links")));
        QCOMPARE(probe->header("User-Agent"), std::optional<std::string>(tab->desktopUserAgent()));
    }

    void downloadStartsWithTheRefererAndTheTabsAgent() {
        server->route("/file.zip", answer(std::string(4096, 'z'), "application/zip"));
        server->route("/links", html(linkPage("/file.zip")));
        QVERIFY(test::loadAndWait(*tab, url("/links")));
        click(*tab);
        auto* dialog = waitForPrompt(*tab);
        QVERIFY(dialog);
        // The probe has already asked for the file. Counting before the prompt is accepted lets
        // the wait below tell the download's own request from it, for example 2 after 1.
        const auto before = server->requestCount("/file.zip");
        dialog->choose(0);
        QTRY_VERIFY_WITH_TIMEOUT(server->requestCount("/file.zip") > before, 10000);
        QCOMPARE(manager->downloadTasks.size(), std::size_t{1});
        const auto requests = server->requests();
        // Searched from the end, since the probe asked for the same path earlier and a forward
        // search would find that request. The wait above has made sure that there is a match.
        const auto& download = *std::find_if(requests.rbegin(), requests.rend(),
                                             [](const auto& request) { return request.path == "/file.zip"; });
        QCOMPARE(download.header("Referer"), std::optional<std::string>(server->url("/links")));
        QCOMPARE(download.header("User-Agent"), std::optional<std::string>(tab->desktopUserAgent()));
    }

    void engineDownloadsAreCancelledAndOffered_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("prompt");
        // Neither link ends in a file extension. Here the answer's disposition makes it a
        // download, and its type is matched despite the capital A and the unquoted name.
        QTest::newRow("attachment") << "/report"
                                    << "Download report.csv?";
        // The answer is plain text that a tab could show; the link's download attribute makes it a
        // download and supplies the name.
        QTest::newRow("a download") << "/data"
                                    << "Download data.txt?";
    }

    void engineDownloadsAreCancelledAndOffered() {
        QFETCH(QString, link);
        QFETCH(QString, prompt);
        server->route("/report", answer("a,b\n", "text/csv", 200, "Attachment; filename=report.csv"));
        server->route("/data", answer("data", "text/plain"));
        server->route("/links", html(linkPage(link.toStdString(), link == "/data" ? "download=\"data.txt\"" : "")));
        QVERIFY(test::loadAndWait(*tab, url("/links")));
        click(*tab);
        auto* dialog = waitForPrompt(*tab);
        QVERIFY(dialog);
        QCOMPARE(dialog->titleText(), prompt);
        // The cancelled navigation must not leave the tab looking as if it were still loading, nor
        // move it off the page with the link.
        QCOMPARE(tab->estimatedProgress().value(), 1.0);
        QCOMPARE(tab->url().path(), QStringLiteral("/links"));
    }

    void aSecondOfferWhileOneIsOpenIsDropped() {
        server->route("/data", answer("data", "text/plain"));
        server->route("/second", answer("data", "text/plain"));
        server->route("/links", html("<html><body><a id=\"one\" download=\"data.txt\" href=\"/data\">1</a>"
                                     "<a id=\"two\" download=\"second.txt\" href=\"/second\">2</a></body></html>"));
        QVERIFY(test::loadAndWait(*tab, url("/links")));
        // Made before the first click so that no message about the offers is missed.
        DebugCapture log;
        click(*tab, "one");
        auto* dialog = waitForPrompt(*tab);
        QVERIFY(dialog);
        click(*tab, "two");
        // A prompt that does not appear cannot be waited for, so the log message marks the moment
        // when the second offer has been dealt with. Only then do the checks below mean anything.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("dropped"), 10000);
        QCOMPARE(tab->downloadPrompt(), dialog);
        QCOMPARE(dialog->titleText(), QStringLiteral("Download data.txt?"));
        QCOMPARE(test::openDialogs().size(), std::size_t{1});
    }

    void popUpsShowTheBannerOrOpenOneSelectedTab() {
        server->route("/target", html("<html><title>Target</title></html>"));
        server->route("/links", html("<html><body><button id=\"link\" onclick=\"window.open('/target')\">x</button>"
                                     "</body></html>"));
        QVERIFY(test::loadAndWait(*tab, url("/links")));
        click(*tab);
        QTRY_COMPARE_WITH_TIMEOUT(host->banners, 1, 10000);
        // The one tab is the one init opened, so the blocked pop-up added none.
        QCOMPARE(host->newTabs.size(), std::size_t{1});

        // The page is not loaded again: the same button now opens a tab, so the setting is read
        // when the pop-up is asked for.
        Settings::shared().set(SettingsKey::blockPopups, false);
        click(*tab);
        QTRY_COMPARE_WITH_TIMEOUT(host->newTabs.size(), std::size_t{2}, 10000);
        QCOMPARE(host->selected.back(), std::make_pair(host->newTabs.back(), true));
        auto* opened = host->webView(host->newTabs.back());
        QTRY_COMPARE_WITH_TIMEOUT(opened->url().path(), QStringLiteral("/target"), 10000);
        // Still the banner of the first click; an allowed pop-up adds none.
        QCOMPARE(host->banners, 1);
    }

    void basicLoginPromptsWithTheHostAndSendsTheCredentials() {
        server->route("/secret", [](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("Authorization") == "Basic dXNlcjpzZWNyZXQ=") {
                response.set_content("<html><title>Inside</title></html>", "text/html");
                return;
            }
            // A request without the expected header gets a Basic challenge, which is what brings
            // the prompt up. After the prompt is answered, the engine repeats the request with
            // credentials and takes the branch above.
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"test\"");
            response.set_content("no", "text/plain");
        });
        // The prompt runs its own loop; a timer answers it from there.
        QString title;
        QString message;
        int prompts = 0;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* dialog = tab->loginPrompt();
            // The timer ticks every 50 ms, also before the prompt appears and after it closes.
            // Skipping a missing or hidden dialog keeps one prompt from being answered twice,
            // which the count of 1 below relies on.
            if (!dialog || !dialog->isVisible()) {
                return;
            }
            ++prompts;
            title = dialog->titleText();
            message = dialog->messageText();
            // The first field takes the user name and the second the password; choice 0 logs in,
            // while choice 1 further down cancels.
            dialog->fields()[0]->setText("user");
            dialog->fields()[1]->setText("secret");
            dialog->choose(0);
        });
        answering.start(50);
        QVERIFY(test::loadAndWait(*tab, url("/secret")));
        QCOMPARE(tab->title(), QStringLiteral("Inside"));
        QCOMPARE(prompts, 1);
        // The title is the host alone, without the server's port.
        QCOMPARE(title, QStringLiteral("127.0.0.1"));
        QCOMPARE(message, QStringLiteral("The site is asking you to login"));
        // Stopped before the next challenge, or this timer would fill in that prompt before the
        // other one could cancel it.
        answering.stop();

        // Cancel answers the challenge with nothing: the page shows the refusal.
        server->route("/other", [](const httplib::Request&, httplib::Response& response) {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"other\"");
            response.set_content("refused", "text/plain");
        });
        QTimer cancelling;
        QObject::connect(&cancelling, &QTimer::timeout, [&] {
            if (auto* dialog = tab->loginPrompt(); dialog && dialog->isVisible()) {
                dialog->choose(1);
            }
        });
        cancelling.start(50);
        (void)test::loadAndWait(*tab, url("/other"));
        // The result of the load is ignored, since a refused page need not count as a successful
        // one. The text in the page shows that the 401 answer's body was displayed.
        QTRY_COMPARE_WITH_TIMEOUT(test::runScript(*tab, "document.body.innerText").toString(),
                                  QStringLiteral("refused"), 10000);
    }

    void tappedKeepInTabLinksLoadInTheTabWithTheirReferer() {
        server->route("/r/videos", html("<html><title>Kept</title></html>"));
        // Uses the scripted server's port under another host name, so the link is cross-origin
        // while its request is still looked for on this server.
        const std::string keptUrl = "http://www.reddit.com:" + std::to_string(server->port()) + "/r/videos";
        server->route("/links", html(linkPage(keptUrl)));
        QVERIFY(test::loadAndWait(*tab, url("/links")));
        click(*tab);
        QTRY_COMPARE_WITH_TIMEOUT(tab->url().toString(), QString::fromStdString(keptUrl), 10000);
        QCOMPARE(server->requestCount("/r/videos"), std::size_t{1});
        const auto requests = server->requests();
        const auto kept = std::find_if(requests.begin(), requests.end(),
                                       [](const auto& request) { return request.path == "/r/videos"; });
        QVERIFY(kept != requests.end());
        // Another origin gets the page's origin only, as the engine's referrer policy wants.
        QCOMPARE(kept->header("Referer"), std::optional<std::string>(server->url("/")));
        // Only the tab from init exists, so the link was followed in place.
        QCOMPARE(host->newTabs.size(), std::size_t{1});
    }

    void aPageVerdictAfterTheTabMovedOnIsDropped() {
        // The probe's answer waits until the tab has moved on.
        auto release = std::make_shared<std::atomic<bool>>(false);
        server->route("/slow.zip", [release](const httplib::Request&, httplib::Response& response) {
            // The wait is capped at 200 steps of 50 ms, about 10 s, so the handler ends even if
            // the test stops before releasing it.
            for (int i = 0; i < 200 && !release->load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            response.set_content("<html><title>Slow</title></html>", "text/html");
        });
        server->route("/elsewhere", html("<html><title>Elsewhere</title></html>"));
        server->route("/links", html(linkPage("/slow.zip")));
        QVERIFY(test::loadAndWait(*tab, url("/links")));
        DebugCapture log;
        click(*tab);
        // The probe must have reached the server before the tab moves on; otherwise there would be
        // no pending verdict to drop.
        QTRY_VERIFY_WITH_TIMEOUT(server->requestCount("/slow.zip") == 1, 10000);
        // The held navigation's own end may still come in: wait for the new page's.
        QSignalSpy finished(tab->webView()->page(), &QWebEnginePage::loadFinished);
        tab->load(url("/elsewhere"));
        // The address alone could match before the page is finished, and the abandoned navigation
        // may report an end with false. Both the new path and a successful end are therefore
        // required.
        QVERIFY(test::waitUntil([&] {
            return tab->url().path() == QStringLiteral("/elsewhere") &&
                   std::any_of(finished.begin(), finished.end(),
                               [](const QList<QVariant>& args) { return args[0].toBool(); });
        }));
        // The answer is HTML with status 200, which would normally open the page, as in the "page"
        // row above.
        release->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("came after the tab moved on"), 15000);
        // Leaves time for a wrongly accepted verdict to move the tab before the address is
        // checked.
        QTest::qWait(200);
        QCOMPARE(tab->url().path(), QStringLiteral("/elsewhere"));
        // Still the probe's single request, so the tab did not ask for the page itself.
        QCOMPARE(server->requestCount("/slow.zip"), std::size_t{1});
    }

    void aTabClosedDuringItsProbeIsLeftAlone() {
        server->route("/slow.zip", [](const httplib::Request&, httplib::Response& response) {
            // Holds the probe for half a second, long enough for the tab to be closed while it is
            // still pending.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            response.set_content("zip", "application/zip");
        });
        server->route("/links", html(linkPage("/slow.zip")));
        QVERIFY(test::loadAndWait(*tab, url("/links")));
        click(*tab);
        QTRY_VERIFY_WITH_TIMEOUT(server->requestCount("/slow.zip") == 1, 10000);
        host->tabs.clear();
        // Cleared together with the tabs, so no dangling pointer stays in the fixture.
        tab = nullptr;
        // Longer than the handler's 500 ms, so the answer has had time to arrive. A zip would
        // normally bring up a prompt, and with its tab gone no dialog may open.
        QTest::qWait(900);
        QVERIFY(test::openDialogs().empty());
    }
};

VORN_BROWSER_TEST_MAIN(BrowserTabNavigationTest)
#include "BrowserTabNavigationTest.moc"
