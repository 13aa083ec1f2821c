// Takes the picture of a browser tab offering a download: a page from a local server
// whose link answers with an attachment, and the tab's prompt "Download report.csv?"
// over the browser screen.
//
//   BrowserTabScreenshot <output.png>   (run under xvfb-run; HOME should be a fresh folder)
#include "core/downloads/DatabaseDownloadTaskStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/Settings.h"
#include "core/store/Database.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/MainTabViewController.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/WebView.h"
#include "tests/screenshots/ScreenshotSupport.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <iostream>

namespace {

using namespace vorn;

using screenshot::waitFor;

// Waits without freezing the page: waitFor keeps the event loop running, which a plain sleep would
// not. The clock ends the wait, at the first check after the given time; 60 seconds is the upper
// limit, so longer pauses would be cut short.
void pause(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    waitFor([&] { return clock.elapsed() > milliseconds; }, 60);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: BrowserTabScreenshot <output.png>\n";
        return 2;
    }
    // Process-wide WebEngine setup, needed before the QApplication is constructed.
    screenshot::prepareWebEngineProcess();
    QApplication application(argc, argv);
    screenshot::setUpApplication(application);
    // Put in place before DownloadManager::make() runs below, so the store is there from the
    // manager's first moment.
    DownloadTaskStore::install(std::make_shared<DatabaseDownloadTaskStore>());

    test::ScriptedServer server;
    // The link's id is what the script below looks up, and its relative address leads back to this
    // server's /export route.
    server.route("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!doctype html><title>Monthly figures</title>"
                             "<body style='font-family:sans-serif;margin:40px'><h1>Monthly figures</h1>"
                             "<p>The figures of every branch, as a table.</p>"
                             "<p><a id='report' href='/export'>Export the report</a></p></body>",
                             "text/html");
    });
    // The attachment header makes the engine treat the answer as a download instead of showing the
    // text. It also supplies the name: the address alone would suggest "export", not report.csv.
    server.route("/export", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Disposition", "attachment; filename=report.csv");
        response.set_content("branch,figure\nnorth,12\n", "text/csv");
    });
    // Must be set before the window is shown, because the first tab loads this address at once.
    Settings::shared().set(SettingsKey::homepageURL, server.url("/"));

    // Declared ahead of the window so that it is destroyed after it; the services hold only a
    // pointer to it.
    shell::BrowserProfile profile;
    shell::MainTabViewController window;
    shell::BrowserScreenServices services;
    services.tab.profile = &profile;
    services.tab.settings = &Settings::shared();
    services.tab.downloadManager = DownloadManager::make();
    services.database = Database::shared();
    services.endpoints = SearchEndpoints{
        .google = server.url(""), .bing = server.url(""), .duckDuckGo = server.url(""), .suggestions = server.url("")};
    auto* screen = new shell::BrowserViewController(std::move(services));
    window.setScreen(shell::MainTabViewController::browserTab, screen);
    window.setSelectedIndex(shell::MainTabViewController::browserTab);
    // The full screen geometry, so that the window fills the picture, which is taken of the screen
    // and not of the window.
    const QRect available = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(available);
    // The screen opens its first tab on the start page by itself.
    window.show();

    // There may be no web view yet on the first checks, hence the null test before the title is
    // read.
    if (!waitFor([&] { return screen->currentWebView() && screen->currentWebView()->title() == "Monthly figures"; },
                 30)) {
        std::cerr << "the page did not load\n";
        return 1;
    }
    pause(1000);
    shell::WebView* tab = screen->currentWebView();
    // The script runs asynchronously and this call returns at once, so the click shows its effect
    // only through the wait that follows. Clicking by id needs no position on the page.
    tab->webView()->page()->runJavaScript(QStringLiteral("document.getElementById('report').click();"));
    // The pointer is tested first because there is no prompt until the download has been offered;
    // visibility is tested too, since the prompt must be on the screen to be grabbed.
    if (!waitFor([&] { return tab->downloadPrompt() && tab->downloadPrompt()->isVisible(); }, 15)) {
        std::cerr << "the download prompt did not open\n";
        return 1;
    }
    // Visible does not yet mean painted: the extra second lets the prompt be drawn before the
    // screen is copied.
    pause(1000);
    // The prompt is a window of its own: the picture is of the whole screen.
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "could not write " << argv[1] << "\n";
        return 1;
    }
    // Puts the prompt's wording on stdout, so that a run can be checked without opening the
    // picture.
    std::cout << tab->downloadPrompt()->titleText().toStdString() << "\n";
    return 0;
}
