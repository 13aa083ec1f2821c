/*
 * Drives a whole browser screen, with real web pages, against a scripted local server and checks
 * what it loads, shows and stores. The server, its routes and the web profile last for the whole
 * run, while each test gets its own folder, settings file and database. A test first puts rows or
 * settings in place where it needs them, then builds the screen with makeScreen() and acts through
 * its widgets. Results are read from the widgets, the server's request counts, the logged search
 * targets and the database rows. Nearly all of it is asynchronous, so checks wait on a condition
 * while the event loop runs.
 */
#include "shell/browser/BrowserViewController.h"

#include "core/browser/BrowserTabEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Uuid.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/QtMainQueue.h"
#include "shell/browser/AddressBar.h"
#include "shell/browser/BrowserBottomBar.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/PopupBannerView.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>
#include <QWebEngineScript>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unistd.h>

using namespace vorn;
using namespace std::chrono_literals;
using vorn::shell::BrowserViewController;

namespace {

// An upper bound, not a delay: the waits that use it return as soon as their condition holds.
constexpr int LOAD_TIMEOUT_MS = 20'000;

std::string page(const std::string& title, const std::string& body = "") {
    return "<!doctype html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// The handler owns its copy of the text, so the string built at the call may go away before the
// first request.
test::ScriptedServer::Handler html(std::string text) {
    return [text = std::move(text)](const httplib::Request&, httplib::Response& response) {
        response.set_content(text, "text/html");
    };
}

// Two seconds of a quiet 8 kHz square wave, 8-bit mono PCM.
std::string toneWav() {
    // 16,000 samples at 8,000 a second make the two seconds. A sample is one byte, so the same
    // number is also the size of the data chunk.
    const std::uint32_t samples = 16'000;
    std::string wav = "RIFF";
    // WAV numbers are little-endian: 8000 is 0x1F40 and goes out as 40 1F 00 00.
    const auto put32 = [&wav](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            wav.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    const auto put16 = [&wav](std::uint16_t value) {
        wav.push_back(static_cast<char>(value & 0xFF));
        wav.push_back(static_cast<char>(value >> 8));
    };
    // The RIFF size counts all that follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of
    // the data chunk's header, then the samples, here 16,036.
    put32(36 + samples);
    wav += "WAVEfmt ";
    // The format chunk, in fixed order: its length 16, PCM, one channel, sample rate, bytes per
    // second, bytes per sample frame, bits per sample. A change of rate or width has to change the
    // derived byte counts too.
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    wav += "data";
    put32(samples);
    for (std::uint32_t index = 0; index < samples; ++index) {
        // The level flips every 10 samples, so a full wave takes 20 samples, or 400 Hz at this
        // rate. Unsigned 8-bit silence is 0x80; the two levels lie 8 above and 8 below it.
        wav.push_back(static_cast<char>((index / 10) % 2 ? 0x88 : 0x78));
    }
    return wav;
}

// Runs in the page's main world, where the page's own global variables can be seen. The answer
// comes through the event loop, hence the wait.
QVariant evaluateInPage(QWebEnginePage* target, const QString& script) {
    QVariant answer;
    bool answered = false;
    target->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& result) {
        answer = result;
        answered = true;
    });
    (void)QTest::qWaitFor([&] { return answered; }, 5000);
    return answer;
}

} // namespace

class BrowserViewControllerTest : public QObject {
    Q_OBJECT

private:
    test::ScriptedServer server;
    std::unique_ptr<shell::BrowserProfile> profile;
    std::shared_ptr<DownloadManager> downloads;
    std::unique_ptr<test::TemporaryDirectory> folder;
    // The screen gets a plain pointer to these settings, so they have to outlive it; cleanup()
    // keeps that order.
    std::unique_ptr<Settings> settings;
    DatabasePtr database;
    std::unique_ptr<BrowserViewController> screen;
    // Guards `targets`, which the server's handlers append to while the test reads it.
    std::mutex targetsMutex;
    std::vector<std::string> targets; // request lines of /search and /complete/search

    std::string origin() const { return server.url(""); }

    // Not part of init(), so that a test can first store rows and settings for the screen to find
    // when it starts.
    void makeScreen() {
        shell::BrowserScreenServices services;
        services.tab.profile = profile.get();
        services.tab.settings = settings.get();
        services.tab.downloadManager = downloads;
        services.tab.history = std::make_shared<HistoryEntryStore>(database);
        services.database = database;
        // Every search engine and the suggestion service point at the test server, so a query
        // stays local and its exact target can be checked.
        services.endpoints =
            SearchEndpoints{.google = origin(), .bing = origin(), .duckDuckGo = origin(), .suggestions = origin()};
        screen = std::make_unique<BrowserViewController>(std::move(services));
        screen->resize(800, 600);
        screen->show();
        screen->activateWindow();
        // A failed QVERIFY returns from this helper alone; the calling test goes on, although it
        // is already marked as failed.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    bool requested(std::string_view path) const { return server.requestCount(path) > 0; }

    // Compares the whole target, path and query as sent, so the percent-encoding and the order of
    // the parameters count.
    bool targetSeen(const std::string& target) {
        std::lock_guard lock(targetsMutex);
        return std::find(targets.begin(), targets.end(), target) != targets.end();
    }

    // Needs both the address and the progress: progress may still be 1.0 from the page before, and
    // the address can change before the new page is complete.
    void waitForPage(shell::WebView* tab, const std::string& path) {
        const bool loaded = QTest::qWaitFor(
            [&] {
                const auto url = tab->lastVisitedUrl().value();
                return url && url->text == server.url(path) && tab->estimatedProgress().value() >= 1.0;
            },
            LOAD_TIMEOUT_MS);
        const auto url = tab->lastVisitedUrl().value();
        // The arguments fill the placeholders by number, not by position: last visited address,
        // progress, then the view's own URL, which is printed second.
        QVERIFY2(loaded, qPrintable(QStringLiteral("at %1 (%3), progress %2")
                                        .arg(QString::fromStdString(url ? url->text : "(none)"))
                                        .arg(tab->estimatedProgress().value())
                                        .arg(tab->url().toString())));
    }

    // A field gets keyboard focus only in the active window, so the window is activated first. The
    // mouse reason makes this look like a click into the field.
    void focusAddressField() {
        QLineEdit* field = screen->addressBar()->field();
        QApplication::setActiveWindow(screen.get());
        field->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitFor([field] { return field->hasFocus(); }));
        // Without this pause, letters already typed could be selected and then replaced by the
        // next key.
        QTest::qWait(100); // the select-all that follows the focus
    }

    void typeAndCommit(const QString& text) {
        focusAddressField();
        QLineEdit* field = screen->addressBar()->field();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Waits until the tab set reports its rows as written, then reads them back from the database,
    // so the result is what a restart would find.
    std::vector<BrowserTabEntry> storedRows() {
        bool written = false;
        screen->tabSet().whenWritten([&written] { written = true; });
        // QVERIFY expands to a bare return, which a function with a result can't contain; the
        // lambda gives it a void function to leave. After a failure the rows are still read.
        [&] { QVERIFY(QTest::qWaitFor([&] { return written; }, 5000)); }();
        auto rows = BrowserTabEntryStore(database).all();
        // Sorted so that tests can check rows by position.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.orderNo < b.orderNo; });
        return rows;
    }

private slots:
    void initTestCase() {
        // The loop variable is a std::string because "/" + name needs one; two character pointers
        // can't be added.
        for (const std::string name : {"home", "a", "b", "c", "p", "junk"}) {
            server.route("/" + name + ".html", html(page(name)));
        }
        server.route("/long.html", html(page("Long", "<div style='height:6000px'>top</div>")));
        // A video without a source stands before the audio, so the first media element isn't the
        // one playing. Playback starts in a mouse handler because the engine may refuse play()
        // without a user gesture, and `loop` keeps the short tone running through later checks.
        // The global `video` is there to show whether the media check disturbs the page.
        server.route("/audio.html",
                     html(page("Tone page", "<div style='height:400px'>play</div>"
                                            "<video id='v'></video>"
                                            "<audio id='a' loop><source src='/tone.wav' type='audio/wav'></audio>"
                                            "<script>var video = 1; document.addEventListener('mousedown', () => "
                                            "document.getElementById('a').play());</script>")));
        server.route("/tone.wav", server.serveBytes(toneWav()));
        const auto logTarget = [this](const httplib::Request& request) {
            std::lock_guard lock(targetsMutex);
            targets.push_back(request.target);
        };
        server.route("/search", [logTarget](const httplib::Request& request, httplib::Response& response) {
            logTarget(request);
            response.set_content(page("Results"), "text/html");
        });
        server.route("/complete/search", [logTarget](const httplib::Request& request, httplib::Response& response) {
            logTarget(request);
            const std::string query = request.get_param_value("q");
            // For the query "alpha" this gives ["alpha",["alpha one","alpha two"]].
            response.set_content("[\"" + query + "\",[\"" + query + " one\",\"" + query + " two\"]]",
                                 "application/json");
        });

        // main() has already pointed HOME at a temporary directory, so the profile's data goes
        // there and is shared by the tests.
        const auto storage = std::filesystem::path(qgetenv("HOME").toStdString());
        profile = std::make_unique<shell::BrowserProfile>(storage / "web", storage / "web-cache");
        downloads = DownloadManager::make();
    }

    void init() {
        folder = std::make_unique<test::TemporaryDirectory>();
        settings = std::make_unique<Settings>(folder->path() / "settings.json");
        // New tabs open the homepage, so it has to be a page of the test server.
        settings->set(SettingsKey::homepageURL, server.url("/home.html"));
        database = Database::open(folder->path() / "records.sqlite3");
    }

    // The order matters: the screen uses the settings and the database and goes first, the event
    // loop then runs its deferred deletes, and the folder goes last because it holds the files of
    // both.
    void cleanup() {
        screen.reset();
        QTest::qWait(50); // the closed tabs' deferred deletes
        database.reset();
        settings.reset();
        folder.reset();
    }

    void aFirstStartOpensOneRememberedTab() {
        // The server counts over the whole run, and other tests load this page too, so a rise is
        // checked and not a fixed number.
        const std::size_t before = server.requestCount("/home.html");
        makeScreen();
        QVERIFY(QTest::qWaitFor([&] { return server.requestCount("/home.html") > before; }, LOAD_TIMEOUT_MS));
        QCOMPARE(screen->tabSet().count(), std::size_t{1});
        const BrowserTab only = screen->webViews().value().front();
        QCOMPARE(only.orderNo, std::int64_t{1});
        QCOMPARE(settings->string(SettingsKey::lastViewedBrowserTab).value_or(""), only.id);
        QVERIFY(QTest::qWaitFor([&] { return storedRows().size() == 1; }, 5000));
        QCOMPARE(storedRows().front().id, only.id);
        QCOMPARE(screen->bottomBar()->tabsButton()->text(), QStringLiteral(" 1"));
    }

    void theShareMenuAndThePopupBannerServeTheShownPage() {
        makeScreen();
        waitForPage(screen->currentWebView(), "/home.html");
        screen->showShareSheet();
        QMenu* menu = screen->shareMenu();
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << action->text();
        }
        // A desktop tab starts in desktop mode; the homepage is set.
        QCOMPARE(texts, (QStringList{"Copy URL", "", "Add bookmark", "Remove homepage", "Request mobile site"}));
        menu->actions().front()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(server.url("/home.html")));
        menu->close();

        // Asked for twice in a row, the banner still shows one text and is gone within the 3
        // seconds below.
        screen->showPopupBlockedBanner();
        screen->showPopupBlockedBanner();
        QVERIFY(screen->popupBanner()->isVisible());
        QCOMPARE(screen->popupBanner()->text(), QStringLiteral("Popup blocked"));
        QVERIFY(QTest::qWaitFor([&] { return !screen->popupBanner()->isShowing(); }, 3000));
        QVERIFY(!screen->popupBanner()->isVisible());
    }

    void aRestartLoadsOnlyTheRememberedPageAndDropsJunkRows() {
        // The ids are named after their order numbers. The remembered tab is the one with 0,
        // neither first nor last, so picking a tab by position would load the wrong page.
        const std::string five = makeUuidString();
        const std::string negative = makeUuidString();
        const std::string zero = makeUuidString();
        BrowserTabEntryStore(database).replaceAll({
            {.id = five, .lastVisitedUrl = server.url("/a.html"), .orderNo = 5},
            {.id = negative, .lastVisitedUrl = server.url("/b.html"), .orderNo = -1},
            {.id = zero, .lastVisitedUrl = server.url("/c.html"), .orderNo = 0},
            {.id = "junk", .lastVisitedUrl = server.url("/junk.html"), .orderNo = 2},
        });
        settings->set(SettingsKey::lastViewedBrowserTab, zero);
        const std::size_t homeBefore = server.requestCount("/home.html");
        const std::size_t aBefore = server.requestCount("/a.html");
        const std::size_t bBefore = server.requestCount("/b.html");

        makeScreen();
        waitForPage(screen->currentWebView(), "/c.html");
        // Gives a tab that wrongly loads in the background time to reach the server before the
        // counts are compared.
        QTest::qWait(1500);
        QCOMPARE(server.requestCount("/a.html"), aBefore);
        QCOMPARE(server.requestCount("/b.html"), bBefore);
        QCOMPARE(server.requestCount("/home.html"), homeBefore);
        QCOMPARE(server.requestCount("/junk.html"), std::size_t{0});
        // Four rows went in; the one whose id is not a UUID is dropped and its page is not
        // requested.
        QCOMPARE(screen->tabSet().count(), std::size_t{3});
        QCOMPARE(screen->bottomBar()->tabsButton()->text(), QStringLiteral(" 3"));
        const auto rows = storedRows();
        QCOMPARE(rows.size(), std::size_t{3});
        // Sorted by order number the tabs are -1, 0 and 5, so the first and last places show that
        // their order survived the restart.
        QCOMPARE(rows[0].id, negative);
        QCOMPARE(rows[2].id, five);

        // A restored tab loads when it is first shown.
        screen->selectTab(five, false);
        waitForPage(screen->currentWebView(), "/a.html");
        QCOMPARE(settings->string(SettingsKey::lastViewedBrowserTab).value_or(""), five);
    }

    void typedTextLoadsAnAddressOrSearchesAsTyped() {
        makeScreen();
        shell::WebView* tab = screen->currentWebView();
        waitForPage(tab, "/home.html");

        // Typed without a scheme: host, port and path are enough to be taken as an address. Once
        // loaded, the field shows just the host, centred.
        typeAndCommit(QStringLiteral("127.0.0.1:%1/p.html").arg(server.port()));
        waitForPage(tab, "/p.html");
        QCOMPARE(screen->addressBar()->field()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(screen->addressBar()->field()->alignment(), Qt::AlignCenter);

        typeAndCommit(QStringLiteral("C++"));
        // A plain plus in a query stands for a space, so both have to arrive as %2B. Afterwards
        // the field shows the typed words instead of the results page's host.
        QVERIFY(QTest::qWaitFor([&] { return targetSeen("/search?q=C%2B%2B"); }, LOAD_TIMEOUT_MS));
        QVERIFY(QTest::qWaitFor([&] { return screen->addressBar()->field()->text() == QStringLiteral("C++"); }));
        QVERIFY(!screen->suggestionList()->isVisible());
    }

    void theSuggestionListCoversThePageWhileEditing() {
        makeScreen();
        waitForPage(screen->currentWebView(), "/home.html");
        // The visit is added through a separate store on the same database, after the screen has
        // started, and before any letter is typed.
        HistoryEntry visit;
        visit.id = makeUuidString();
        visit.url = server.url("/alpha.html");
        visit.title = "Alpha page";
        HistoryEntryStore(database).add(visit);

        focusAddressField();
        QLineEdit* field = screen->addressBar()->field();
        QCOMPARE(field->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        // Focus swaps the short host for the full address and selects it, so the letters typed
        // next replace it.
        QCOMPARE(field->selectedText(), QString::fromStdString(server.url("/home.html")));
        QTest::keyClicks(field, "alpha");
        QListView* list = screen->suggestionList();
        // The previous text's web suggestions stay until the answer for "alpha" replaces them.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The row count alone could match an older list, as letters are typed one by one;
                // the text of row 1 shows that the answer for the full word is in.
                return list->isVisible() && list->model()->rowCount() == 5 &&
                       list->model()->index(1, 0).data().toString() == QStringLiteral("alpha one");
            },
            5000));
        QVERIFY(targetSeen("/complete/search?client=firefox&q=alpha"));
        QVERIFY(!screen->bottomBar()->isVisible());
        QVERIFY(!screen->addressBar()->reloadAction()->isVisible());
        QVERIFY(field->hasFocus());

        // The first press of Down lands on row 1, not on row 0.
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("alpha one"));
        // Escape drops the typed text: the list closes, the bottom bar returns and the field shows
        // the page's host again.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(screen->bottomBar()->isVisible());
        QCOMPARE(field->text(), QStringLiteral("127.0.0.1"));
    }

    void wheelScrollingHidesTheBottomBar() {
        makeScreen();
        shell::WebView* tab = screen->currentWebView();
        tab->load(QUrl(QString::fromStdString(server.url("/long.html"))));
        waitForPage(tab, "/long.html");
        QTest::qWait(200);
        // The web view hands its input to a child widget, its focus proxy, so events have to be
        // sent there, and it may not exist at once.
        QVERIFY(QTest::qWaitFor([&] { return tab->webView()->focusProxy() != nullptr; }));
        QWidget* input = tab->webView()->focusProxy();
        const QPointF at(200, 200);
        for (int step = 0; step < 8; ++step) {
            // An angle of 120 is one notch of a usual wheel, and a negative value scrolls down the
            // page. Eight notches with short pauses resemble a real scroll.
            QWheelEvent wheel(at, input->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(input, &wheel);
            QTest::qWait(30);
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return screen->bottomBarState().isLocked() && screen->bottomBarState().offset() == BottomBar::HIDDEN;
            },
            5000));
        // The bar's height may follow its state with a delay, so it has a wait of its own.
        QVERIFY(QTest::qWaitFor([&] { return screen->bottomBar()->height() == 0; }, 2000));

        QTest::qWait(1000); // the smooth scroll settles
        screen->showBottomBar();
        QVERIFY(
            QTest::qWaitFor([&] { return screen->bottomBar()->height() == shell::BrowserBottomBar::HEIGHT; }, 2000));
    }

    void playingMediaIsOfferedOnceToItsOwnTabWithoutTouchingThePage() {
        makeScreen();
        shell::WebView* tab = screen->currentWebView();
        tab->load(QUrl(QString::fromStdString(server.url("/audio.html"))));
        waitForPage(tab, "/audio.html");
        QVERIFY(QTest::qWaitFor([&] { return tab->webView()->focusProxy() != nullptr; }));
        QWidget* input = tab->webView()->focusProxy();
        QTest::mouseMove(input, QPoint(100, 100));
        // The press starts the tone through the page's mousedown handler.
        QTest::mousePress(input, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseRelease(input, Qt::LeftButton, {}, QPoint(100, 100), 50);
        QVERIFY(QTest::qWaitFor([&] { return tab->downloadPrompt() != nullptr; }, 10'000));
        QVERIFY(tab->downloadPrompt()->messageText().contains(QStringLiteral("tone.wav")) ||
                tab->downloadPrompt()->titleText().contains(QStringLiteral("tone.wav")));
        QCOMPARE(tab->lastMediaUrl().value_or(""), server.url("/tone.wav"));
        // The check runs in a world of its own: the page's globals stay as they were.
        QCOMPARE(evaluateInPage(tab->webView()->page(), QStringLiteral("video")).toInt(), 1);

        // Waits until the first prompt is gone, so that a prompt seen later must be a new one.
        tab->downloadPrompt()->deleteLater();
        QVERIFY(QTest::qWaitFor([&] { return tab->downloadPrompt() == nullptr; }, 2000));
        // Longer than two polling intervals, so the still playing tone is checked again and must
        // not bring a second prompt.
        QTest::qWait(2 * BrowserViewController::MEDIA_POLL_MS + 500);
        QVERIFY2(tab->downloadPrompt() == nullptr, "the same source is offered once");

        // An answer that comes after another tab was shown still belongs to the tab asked.
        tab->setLastMediaUrl(std::nullopt);
        const std::string other = screen->newTab();
        // The page's answer needs the event loop, which runs next in the wait below; the other tab
        // is therefore selected before the answer arrives.
        screen->checkPlayingMedia();
        screen->selectTab(other, false);
        QVERIFY(QTest::qWaitFor([&] { return tab->downloadPrompt() != nullptr; }, 5000));
        QVERIFY(screen->webView(other)->downloadPrompt() == nullptr);
        QVERIFY(!screen->webView(other)->lastMediaUrl());
        tab->downloadPrompt()->deleteLater();
    }
};

// HOME, the engine's flags and the shared OpenGL contexts are set before the application exists,
// because they are read as Qt and the engine start.
int main(int argc, char** argv) {
    test::TemporaryDirectory home;
    test::pointHomeAt(home.path());
    // Every host name resolves to this machine, so pages can't reach the network, and the tone
    // plays without using a sound device.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * 127.0.0.1\" --disable-audio-output");
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    } else {
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    Queue::installMain(std::make_shared<shell::QtMainQueue>());
    int status = 0;
    {
        BrowserViewControllerTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    // Comes after the test object is gone, so nothing it owns can still need a queue.
    Queue::shutdown();
    return status;
}

#include "BrowserViewControllerTest.moc"
