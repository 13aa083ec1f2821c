// Takes the picture of the history and bookmarks screen over the browser: visits of
// today, yesterday and three days ago from a local server, under their day headers, the
// keys on one row.
//
//   HistoryBookmarksScreenshot <output.png> [<search.png>]   (run under xvfb-run; HOME should be a
//   fresh folder). The second picture, when asked for, shows the bookmarks under a search that
//   matches none of them.
#include "core/browser/HistoryEntryStore.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Uuid.h"
#include "core/store/Database.h"
#include "shell/app/MainTabViewController.h"
#include "shell/browser/BrowserBottomBar.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/HistoryBookmarksViewController.h"
#include "tests/screenshots/ScreenshotSupport.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <iostream>

namespace {

using namespace vorn;

using screenshot::waitFor;

// Builds a local wall-clock time counted in calendar days, so a visit falls under the intended day
// header whatever the hour of the run. daysAgoAt(1, 21, 40) is yesterday at 21:40; the
// milliseconds since the epoch are multiplied by 1000 because RecordDate is made from
// microseconds.
RecordDate daysAgoAt(int days, int hour, int minute) {
    const QDateTime when(QDate::currentDate().addDays(-days), QTime(hour, minute));
    return RecordDate(std::chrono::microseconds(when.toMSecsSinceEpoch() * 1000));
}

// Writes a visit straight into the shared database without loading its page, each under a fresh
// id. The rows have to be there before the history screen is opened.
void visit(const std::string& url, const std::string& title, RecordDate date) {
    HistoryEntry entry;
    entry.id = makeUuidString();
    entry.url = url;
    entry.title = title;
    entry.date = date;
    HistoryEntryStore(Database::shared()).add(entry);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: HistoryBookmarksScreenshot <output.png> [<search.png>]\n";
        return 2;
    }
    // Must stay ahead of the QApplication: Qt wants the shared OpenGL context attribute set before
    // the application object is constructed.
    screenshot::prepareWebEngineProcess();
    QApplication application(argc, argv);
    screenshot::setUpApplication(application);

    // Declared before the window, so it is destroyed after it and answers for as long as a page
    // can ask. Only the root page has a route; the other addresses appear just as history rows and
    // are not opened here.
    test::ScriptedServer server;
    server.route("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!doctype html><title>Rivers &amp; Lakes</title>"
                             "<body style='font-family:sans-serif;margin:40px'><h1>Rivers &amp; Lakes</h1>"
                             "<p>A local page served from 127.0.0.1.</p></body>",
                             "text/html");
    });
    // The home page has to be set before the browser screen is built, since the wait below expects
    // the first tab to load it without being told to.
    Settings::shared().set(SettingsKey::homepageURL, server.url("/"));
    Settings::shared().set(SettingsKey::historyTabIndex, std::int64_t{0});
    // Ten and five past midnight keep both of today's visits in the past for a run at nearly any
    // hour.
    visit(server.url("/"), "Rivers & Lakes", daysAgoAt(0, 0, 10));
    visit(server.url("/rivers/danube"), "Rivers of Europe: the Danube", daysAgoAt(0, 0, 5));
    visit(server.url("/tides/north-sea?week=52&port=Hamburg"), "Tide tables for the North Sea, week 52",
          daysAgoAt(1, 21, 40));
    visit(server.url("/lakes/constance"), "Lake Constance: ferries, swimming spots and the old harbour of Lindau",
          daysAgoAt(1, 9, 15));
    // An empty title puts a row without a page title into the picture.
    visit(server.url("/maps/rhine-delta"), "", daysAgoAt(3, 18, 30));
    visit(server.url("/rivers/rhine"), "The Rhine from source to sea", daysAgoAt(3, 8, 0));

    // The services keep a plain pointer to the profile, so it is declared before the window and
    // outlives the web views in it.
    shell::BrowserProfile profile;
    shell::MainTabViewController window;
    shell::BrowserScreenServices services;
    services.tab.profile = &profile;
    services.tab.settings = &Settings::shared();
    services.tab.history = std::make_shared<HistoryEntryStore>(Database::shared());
    services.database = Database::shared();
    shell::BrowserViewController* screen = nullptr;
    // The hook has to be in the services before they are moved into the constructor, when no
    // screen exists yet. It therefore captures the pointer by reference and reads it only when it
    // is called, after the assignment below.
    services.hooks.showHistoryBookmarks = [&screen] {
        shell::HistoryBookmarksViewController::present(
            *screen, {.database = Database::shared(), .settings = Settings::shared()});
    };
    screen = new shell::BrowserViewController(std::move(services));
    window.setScreen(shell::MainTabViewController::browserTab, screen);
    window.setSelectedIndex(shell::MainTabViewController::browserTab);
    window.resize(900, 680);
    window.move(0, 0);
    window.show();
    // The title is compared in its decoded form: the page sends an escaped ampersand and the web
    // view reports a plain one.
    if (!waitFor([&] { return screen->currentWebView() && screen->currentWebView()->title() == "Rivers & Lakes"; },
                 30)) {
        std::cerr << "the page did not load\n";
        return 1;
    }
    // Under xvfb there may be no window manager to activate the window, and keyboard focus is
    // drawn only in an active one.
    QApplication::setActiveWindow(&window);
    screen->bottomBar()->bookmarksButton()->click();
    auto* history = window.findChild<shell::HistoryBookmarksViewController*>();
    // Nine rows are the six visits plus three day headers: today, yesterday and three days ago.
    // The test is "at least", so a further row does not make it fail.
    if (!history || !waitFor([&] { return history->historyTable()->model()->rowCount() >= 9; }, 10)) {
        std::cerr << "the history did not show\n";
        return 1;
    }
    // The keys on the second visit of today.
    QListView* list = history->historyTable();
    // Row 0 is today's header, so row 2 is the second visit below it. The tab focus reason makes
    // the focus count as coming from the keyboard.
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(2, 0));
    // The condition is never true, so this just runs the event loop for a second to let the screen
    // finish painting; the false it returns is expected.
    waitFor([] { return false; }, 1);
    // Grabs the area of the screen that the window covers, not the widget, so whatever is shown on
    // top of the window is in the picture too.
    const auto save = [&window](const char* file) {
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
            0, window.x(), window.y(), window.frameGeometry().width(), window.frameGeometry().height());
        if (!picture.save(QString::fromLocal8Bit(file), "PNG")) {
            std::cerr << "could not write " << file << "\n";
            return false;
        }
        return true;
    };
    if (!save(argv[1])) {
        return 1;
    }
    if (argc == 3) {
        // Reuses the open screen: segment 1 is the bookmarks, and the search text is typed in only
        // after the switch.
        history->selectSegment(1);
        history->searchField()->setText(QStringLiteral("zebra & co"));
        history->searchField()->setFocus(Qt::TabFocusReason);
        waitFor([] { return false; }, 1);
        if (!save(argv[2])) {
            return 1;
        }
    }
    return 0;
}
