// A tab following its pages served on 127.0.0.1: the visits it records, the thumbnail
// and site icon it keeps in Caches (and drops when the page or host changes), the user
// agent pages see, and a restored tab that waits until it is shown.
#include "core/browser/HistoryEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/SettingsKeys.h"
#include "core/store/Database.h"
#include "tests/shell/browser/BrowserTestSupport.h"
#include "tests/support/ScriptedServer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QScreen>
#include <QSignalSpy>
#include <QWebEngineHistory>

using namespace vorn;
using test::ScriptedServer;

namespace {

ScriptedServer::Handler html(std::string body) {
    return [body = std::move(body)](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "text/html");
    };
}

// A page whose site icon is /icon.png.
std::string pageWithIcon(const std::string& title) {
    return "<html><head><title>" + title +
           "</title><link rel=\"icon\" type=\"image/png\" href=\"/icon.png\"></head>"
           "<body style=\"background:#2050c0\"><h1>" +
           title + "</h1></body></html>";
}

// A 32×32 icon, red on its left half and transparent on its right half.
std::string iconPng() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 16; ++x) {
            image.setPixelColor(x, y, QColor(230, 0, 0));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

bool fileExists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

// Which image files a tab still had when its URL changed to a given one.
struct FilesAtUrlChange {
    bool reported = false;
    bool thumbnail = false;
    bool siteIcon = false;
};

} // namespace

class BrowserTabPageTest : public QObject {
    Q_OBJECT

public:
    explicit BrowserTabPageTest(std::filesystem::path home) : m_home(std::move(home)) {}

private:
    std::filesystem::path m_home;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<shell::BrowserProfile> profile;
    std::shared_ptr<HistoryEntryStore> history;
    std::shared_ptr<DownloadManager> manager = DownloadManager::make();
    std::unique_ptr<test::RecordingHost> host;

    shell::WebViewServices services(DeviceIdiom idiom = DeviceIdiom::pad) {
        shell::WebViewServices made;
        made.profile = profile.get();
        made.settings = &Settings::shared();
        made.history = history;
        made.downloadManager = manager;
        made.idiom = idiom;
        return made;
    }

    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }

    std::string portText() const { return std::to_string(server->port()); }

    // A new tab of `host` whose start page is `startPage`, shown, after its first load.
    shell::WebView* newTab(test::RecordingHost& tabs, const std::string& startPage) {
        tabs.homeUrl = startPage;
        auto* tab = tabs.webView(tabs.newTab());
        QSignalSpy finished(tab->webView()->page(), &QWebEnginePage::loadFinished);
        tab->setup(false, std::nullopt);
        tab->show();
        (void)test::waitUntil([&] { return !finished.isEmpty(); }, 15000);
        return tab;
    }

    std::vector<HistoryEntry> visits() const { return history->allNewestFirst(); }

    // Watches the first change of the tab's URL to `target` (after the tab's own handling).
    std::shared_ptr<FilesAtUrlChange> watchFilesAt(shell::WebView& tab, const QUrl& target) {
        auto seen = std::make_shared<FilesAtUrlChange>();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(tab.webView()->page(), &QWebEnginePage::urlChanged, &tab,
                                       [seen, connection, &tab, target](const QUrl& changed) {
                                           if (changed != target) {
                                               return;
                                           }
                                           *seen = FilesAtUrlChange{.reported = true,
                                                                    .thumbnail = fileExists(tab.thumbnailFileUrl()),
                                                                    .siteIcon = fileExists(tab.faviconFileUrl())};
                                           QObject::disconnect(*connection);
                                       });
        return seen;
    }

    // Loads `target` and waits until the engine reported that page's site icon (the tab
    // has handled it by then: it listens first).
    bool loadAndWaitForIcon(shell::WebView& tab, const QUrl& target) {
        bool iconShown = false;
        // The icon of the page before may still come in while this one loads.
        auto connection =
            QObject::connect(tab.webView()->page(), &QWebEnginePage::iconChanged, &tab, [&](const QIcon& icon) {
                iconShown = iconShown || (!icon.isNull() && tab.url() == target);
            });
        const bool loaded = test::loadAndWait(tab, target);
        (void)test::waitUntil([&] { return iconShown; }, 10000);
        QObject::disconnect(connection);
        return loaded && iconShown;
    }

private slots:
    void initTestCase() {
        Settings::reloadShared();
        profile = std::make_unique<shell::BrowserProfile>();
        history = std::make_shared<HistoryEntryStore>(Database::shared());
    }

    void init() {
        server = std::make_unique<ScriptedServer>();
        server->route("/", html("<html><title>Home</title></html>"));
        server->route("/icon.png", [png = iconPng()](const httplib::Request&, httplib::Response& response) {
            response.set_content(png, "image/png");
        });
        host = std::make_unique<test::RecordingHost>(services());
        history->removeAll();
    }

    void cleanup() {
        host.reset();
        server.reset();
    }

    void cleanupTestCase() { profile.reset(); }

    void aStartPageRecordsOnlyWhereALoadLeadsElsewhere_data() {
        QTest::addColumn<QString>("startPath"); // appended to the server's origin
        QTest::addColumn<QString>("recorded");  // the path of the one visit recorded; empty: none
        QTest::newRow("no path") << ""
                                 << "";
        QTest::newRow("a path") << "/welcome"
                                << "";
        QTest::newRow("redirected") << "/start"
                                    << "/landed";
    }

    void aStartPageRecordsOnlyWhereALoadLeadsElsewhere() {
        QFETCH(QString, startPath);
        QFETCH(QString, recorded);
        server->route("/welcome", html("<html><title>Welcome</title></html>"));
        server->route("/start",
                      [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/landed"); });
        server->route("/landed", html("<html><title>Landed</title></html>"));
        auto* tab = newTab(*host, "http://127.0.0.1:" + portText() + startPath.toStdString());
        QVERIFY(!tab->url().isEmpty());
        const auto recordedVisits = visits();
        if (recorded.isEmpty()) {
            QVERIFY(recordedVisits.empty());
            return;
        }
        QCOMPARE(recordedVisits.size(), std::size_t{1});
        QCOMPARE(recordedVisits[0].url, server->url(recorded.toStdString()));
        QCOMPARE(recordedVisits[0].title, std::string("Landed"));
    }

    void eachNewUrlIsRecordedOnceWithItsTitle() {
        server->route("/titled", html("<html><head><title>Rivers &amp; Lakes</title></head></html>"));
        server->route("/untitled", html("<html><body>no title</body></html>"));
        auto* tab = newTab(*host, server->url("/"));
        QVERIFY(visits().empty());

        QVERIFY(test::loadAndWait(*tab, url("/titled")));
        // Reloading the same URL records nothing more.
        QSignalSpy reloaded(tab->webView()->page(), &QWebEnginePage::loadFinished);
        tab->reload();
        QVERIFY(test::waitUntil([&] { return !reloaded.isEmpty(); }, 10000));
        QCOMPARE(server->requestCount("/titled"), std::size_t{2});
        QVERIFY(test::loadAndWait(*tab, url("/untitled")));
        const QUrl data(QStringLiteral("data:text/html,<p>plain</p>"));
        QVERIFY(test::loadAndWait(*tab, data));

        const auto recorded = visits();
        QCOMPARE(recorded.size(), std::size_t{3});
        // Newest first: a page without a host is named by its own text, one without a
        // title by its host.
        QVERIFY(recorded[0].url.starts_with("data:text/html,"));
        QCOMPARE(recorded[0].title, recorded[0].url);
        QCOMPARE(recorded[1].url, server->url("/untitled"));
        QCOMPARE(recorded[1].title, std::string("127.0.0.1"));
        QCOMPARE(recorded[2].url, server->url("/titled"));
        QCOMPARE(recorded[2].title, std::string("Rivers & Lakes"));

        // Pages reached by going back record nothing while forward items exist.
        QSignalSpy backFinished(tab->webView()->page(), &QWebEnginePage::loadFinished);
        tab->goBack();
        QVERIFY(test::waitUntil([&] { return !backFinished.isEmpty(); }, 10000));
        QCOMPARE(tab->url().path(), QStringLiteral("/untitled"));
        QVERIFY(tab->webView()->history()->canGoForward());
        QCOMPARE(visits().size(), std::size_t{3});
    }

    void theThumbnailAndSiteIconDecodeAndFollowThePageAndItsHost() {
        for (const char* path : {"/one", "/two", "/three"}) {
            server->route(path, html(pageWithIcon(path + 1)));
        }
        auto* tab = newTab(*host, server->url("/"));
        QVERIFY(loadAndWaitForIcon(*tab, url("/one")));
        QVERIFY(test::waitUntil([&] { return fileExists(tab->thumbnailFileUrl()); }, 10000));
        QVERIFY(fileExists(tab->faviconFileUrl()));

        // The thumbnail is a JPEG half as wide as the screen's short side (landscape: its height).
        QImageReader thumbnailReader(QString::fromStdString(tab->thumbnailFileUrl().string()));
        QCOMPARE(thumbnailReader.format(), QByteArray("jpeg"));
        const QImage thumbnail = thumbnailReader.read();
        QVERIFY(!thumbnail.isNull());
        const QSize screen = tab->screen()->size();
        QCOMPARE(thumbnail.width(), std::min(screen.width(), screen.height()) / 2);
        // The site icon is a JPEG of the page's icon, its transparent half painted white.
        QImageReader iconReader(QString::fromStdString(tab->faviconFileUrl().string()));
        QCOMPARE(iconReader.format(), QByteArray("jpeg"));
        const QImage icon = iconReader.read();
        QVERIFY(!icon.isNull());
        const QColor red = icon.pixelColor(icon.width() / 4, icon.height() / 2);
        const QColor white = icon.pixelColor(icon.width() * 3 / 4, icon.height() / 2);
        QVERIFY2(red.red() > 150 && red.green() < 80 && red.blue() < 80, qPrintable(red.name()));
        QVERIFY2(white.red() > 240 && white.green() > 240 && white.blue() > 240, qPrintable(white.name()));
        QCOMPARE(server->requestCount("/icon.png"), std::size_t{1});

        // Another page of the same host: the thumbnail goes, the site icon stays.
        const QUrl sameHost = url("/two");
        auto atSameHost = watchFilesAt(*tab, sameHost);
        QVERIFY(test::loadAndWait(*tab, sameHost));
        QVERIFY(atSameHost->reported);
        QVERIFY(!atSameHost->thumbnail);
        QVERIFY(atSameHost->siteIcon);
        QVERIFY(test::waitUntil([&] { return fileExists(tab->thumbnailFileUrl()); }, 10000));

        // The same server named "localhost" is another host: both files go, and the new
        // host's icon is written again.
        const QUrl otherHost(QString::fromStdString("http://localhost:" + portText() + "/three"));
        auto atOtherHost = watchFilesAt(*tab, otherHost);
        QVERIFY(loadAndWaitForIcon(*tab, otherHost));
        QVERIFY(atOtherHost->reported);
        QVERIFY(!atOtherHost->thumbnail);
        QVERIFY(!atOtherHost->siteIcon);
        QVERIFY(fileExists(tab->faviconFileUrl()));
        QVERIFY(test::waitUntil([&] { return fileExists(tab->thumbnailFileUrl()); }, 10000));

        // Closing the tab deletes both.
        tab->deleteCachedImages();
        QVERIFY(!fileExists(tab->thumbnailFileUrl()));
        QVERIFY(!fileExists(tab->faviconFileUrl()));
    }

    void restrictedHostsAndFileLikeUrlsGetAThumbnailButNoSiteIcon_data() {
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("path");
        QTest::newRow("restricted host") << "www.youtube.com"
                                         << "/watch";
        QTest::newRow("downloadable look") << "127.0.0.1"
                                           << "/page.zip";
    }

    void restrictedHostsAndFileLikeUrlsGetAThumbnailButNoSiteIcon() {
        QFETCH(QString, hostName);
        QFETCH(QString, path);
        // The tab probes the file-like URL first; it answers as a page.
        server->route(path.toStdString(), html(pageWithIcon("Page")));
        auto* tab = newTab(*host, server->url("/"));
        const QUrl target(QStringLiteral("http://%1:%2%3").arg(hostName, QString::fromStdString(portText()), path));
        QSignalSpy icons(tab->webView()->page(), &QWebEnginePage::iconChanged);
        tab->load(target);
        QVERIFY(test::waitUntil(
            [&] {
                return std::any_of(icons.begin(), icons.end(),
                                   [](const QList<QVariant>& args) { return !args[0].value<QIcon>().isNull(); });
            },
            15000));
        QCOMPARE(tab->url(), target);
        QVERIFY(test::waitUntil([&] { return fileExists(tab->thumbnailFileUrl()); }, 10000));
        QVERIFY(!fileExists(tab->faviconFileUrl()));
    }

    void pagesSeeTheTabsUserAgentInTheHeaderAndInScript_data() {
        QTest::addColumn<int>("idiom");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("pad") << static_cast<int>(DeviceIdiom::pad) << true;
        QTest::newRow("phone") << static_cast<int>(DeviceIdiom::phone) << false;
    }

    void pagesSeeTheTabsUserAgentInTheHeaderAndInScript() {
        QFETCH(int, idiom);
        QFETCH(bool, desktop);
        server->route("/agent", html("<html><body><iframe src=\"/frame\"></iframe></body></html>"));
        server->route("/frame", html("<html><script>parent.frameAgent = navigator.userAgent;</script></html>"));
        test::RecordingHost tabs(services(static_cast<DeviceIdiom>(idiom)));
        auto* tab = newTab(tabs, server->url("/agent"));
        QCOMPARE(tab->isDesktopMode(), desktop);

        // The page and its frame get the agent in their requests and from script.
        const auto expectAgent = [&](const std::string& agent) {
            QCOMPARE(tab->currentUserAgent(), std::optional<std::string>(agent));
            QCOMPARE(test::runScript(*tab, "navigator.userAgent").toString(), QString::fromStdString(agent));
            QVERIFY(test::waitUntil(
                [&] { return !test::runScript(*tab, "window.frameAgent || ''").toString().isEmpty(); }));
            QCOMPARE(test::runScript(*tab, "window.frameAgent").toString(), QString::fromStdString(agent));
            const auto requests = server->requests();
            for (const char* path : {"/agent", "/frame"}) {
                const auto last = std::find_if(requests.rbegin(), requests.rend(),
                                               [&](const auto& request) { return request.path == path; });
                QVERIFY(last != requests.rend());
                QCOMPARE(last->header("User-Agent"), std::optional<std::string>(agent));
            }
        };
        expectAgent(desktop ? tab->desktopUserAgent() : tab->mobileUserAgent());
        if (QTest::currentTestFailed() || !desktop) {
            return;
        }
        // The share sheet's mobile switch changes both and reloads.
        QSignalSpy reloaded(tab->webView()->page(), &QWebEnginePage::loadFinished);
        tab->setIsDesktopMode(false);
        QVERIFY(!tab->isDesktopMode());
        QVERIFY(test::waitUntil([&] { return !reloaded.isEmpty(); }));
        QCOMPARE(server->requestCount("/agent"), std::size_t{2});
        expectAgent(tab->mobileUserAgent());
    }

    void aRestoredTabShowsItsUrlAndLoadsOnlyWhenShown() {
        server->route("/stored", html("<html><title>Stored</title></html>"));
        const std::string stored = server->url("/stored");
        const std::string id = host->newTab();
        auto* tab = host->webView(id);
        tab->bindLastVisitedUrl();
        tab->setup(true, stored);
        (void)test::waitUntil([] { return false; }, 700);
        QCOMPARE(server->requestCount("/stored"), std::size_t{0});
        QVERIFY(tab->url().isEmpty());
        QVERIFY(tab->needsRefresh());
        QVERIFY(tab->lastVisitedUrl().value().has_value());
        QCOMPARE(tab->lastVisitedUrl().value()->text, stored);
        QVERIFY(test::waitUntil([&] { return !host->stored().empty(); }, 5000));
        QCOMPARE(host->stored().back(), std::make_pair(id, std::optional<std::string>(stored)));

        // Shown: the browser screen clears the flag and reloads the stored page, which
        // was recorded when it was first visited.
        tab->setNeedsRefresh(false);
        QSignalSpy finished(tab->webView()->page(), &QWebEnginePage::loadFinished);
        tab->reloadPage();
        QVERIFY(test::waitUntil([&] { return !finished.isEmpty(); }, 10000));
        QCOMPARE(server->requestCount("/stored"), std::size_t{1});
        QCOMPARE(tab->title(), QStringLiteral("Stored"));
        QVERIFY(visits().empty());
    }
};

VORN_BROWSER_TEST_MAIN(BrowserTabPageTest)
#include "BrowserTabPageTest.moc"
