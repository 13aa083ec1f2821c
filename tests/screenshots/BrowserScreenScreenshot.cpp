// Takes the picture of the browser screen: a page from a local server in the shown tab,
// two tabs open, and the suggestion list open over it for a typed word, with web
// suggestions from the same server and matches from the history and bookmarks.
//
//   BrowserScreenScreenshot <output.png> [<page.png>]   (run under xvfb-run; HOME should be a
//   fresh folder). The second picture, when asked for, shows the page before typing.
#include "core/browser/BookmarkEntryStore.h"
#include "core/browser/HistoryEntryStore.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Uuid.h"
#include "core/store/Database.h"
#include "shell/app/MainTabViewController.h"
#include "shell/browser/AddressBar.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserViewController.h"
#include "tests/screenshots/ScreenshotSupport.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QTest>

#include <iostream>

namespace {

using namespace vorn;

using screenshot::waitFor;

// Serves history and bookmark records alike: any Entry with id, url, title and date fields fits.
// The id is made anew on each call, and hoursAgo counts back from now, so 2 dates the record two
// hours ago.
template <typename Entry> Entry pageEntry(const std::string& url, const std::string& title, int hoursAgo) {
    Entry entry;
    entry.id = makeUuidString();
    entry.url = url;
    entry.title = title;
    entry.date = recordDateNow() - std::chrono::hours(hoursAgo);
    return entry;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: BrowserScreenScreenshot <output.png> [<page.png>]\n";
        return 2;
    }
    // Has to come before the QApplication: Qt WebEngine needs its process-wide setup, such as
    // shared OpenGL contexts, in place when the application object is built.
    screenshot::prepareWebEngineProcess();
    QApplication application(argc, argv);
    screenshot::setUpApplication(application);

    test::ScriptedServer server;
    // The title is escaped in the HTML but reaches the view decoded, which is why the wait further
    // down compares it with a plain "Rivers & Lakes".
    server.route("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!doctype html><title>Rivers &amp; Lakes</title>"
                             "<body style='font-family:sans-serif;margin:40px'><h1>Rivers &amp; Lakes</h1>"
                             "<p>A local page served from 127.0.0.1.</p></body>",
                             "text/html");
    });
    // Echoes the typed word in the suggestion format: q=river gives ["river",["river
    // trails","river & streams","river map"]]. The word is pasted into the JSON as it is, so it
    // must hold no quotes or backslashes.
    server.route("/complete/search", [](const httplib::Request& request, httplib::Response& response) {
        const std::string query = request.get_param_value("q");
        response.set_content("[\"" + query + "\",[\"" + query + " trails\",\"" + query + " & streams\",\"" + query +
                                 " map\"]]",
                             "application/json");
    });
    Settings::shared().set(SettingsKey::homepageURL, server.url("/"));
    HistoryEntryStore(Database::shared())
        .add(pageEntry<HistoryEntry>(server.url("/rivers/danube"), "Rivers of Europe: the Danube", 2));
    // This record has no title, so only its address can match the typed word.
    HistoryEntryStore(Database::shared()).add(pageEntry<HistoryEntry>(server.url("/rivers/untitled"), "", 5));
    BookmarkEntryStore(Database::shared())
        .add(pageEntry<BookmarkEntry>(server.url("/rivers/atlas"), "River atlas & tide tables", 1));

    // The services keep just the address of this profile, so it must outlive what uses it. Locals
    // are destroyed in reverse order, and declaring it before the window keeps it alive until the
    // window is gone.
    shell::BrowserProfile profile;
    shell::MainTabViewController window;
    shell::BrowserScreenServices services;
    services.tab.profile = &profile;
    services.tab.settings = &Settings::shared();
    services.tab.history = std::make_shared<HistoryEntryStore>(Database::shared());
    services.database = Database::shared();
    // With all four bases on the local server, the request for suggestions reaches the
    // /complete/search route above and the picture does not depend on a network.
    services.endpoints = SearchEndpoints{
        .google = server.url(""), .bing = server.url(""), .duckDuckGo = server.url(""), .suggestions = server.url("")};
    // The services are moved into the screen, so everything in them must be filled in before this
    // line.
    auto* screen = new shell::BrowserViewController(std::move(services));
    window.setScreen(shell::MainTabViewController::browserTab, screen);
    window.setSelectedIndex(shell::MainTabViewController::browserTab);
    window.resize(900, 620);
    window.show();
    // The screen opens a first tab by itself when shown; this adds the second one seen in the
    // picture.
    screen->newTab();

    if (!waitFor([&] { return screen->currentWebView() && screen->currentWebView()->title() == "Rivers & Lakes"; },
                 30)) {
        std::cerr << "the page did not load\n";
        return 1;
    }
    // A condition that never holds makes waitFor run the event loop for the whole second. The
    // title can arrive before the page is painted, and this leaves time for the painting.
    waitFor([] { return false; }, 1);
    if (argc == 3 && !window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::cerr << "could not write " << argv[2] << "\n";
        return 1;
    }
    QLineEdit* field = screen->addressBar()->field();
    // Under a bare X server no window manager activates the window, and a field gets keyboard
    // focus only inside the active one.
    QApplication::setActiveWindow(&window);
    field->setFocus(Qt::MouseFocusReason);
    waitFor([] { return false; }, 1);
    // The field may hold the page's address. Selecting it lets the first key replace it; otherwise
    // "river" would be mixed into the address and the query would be another one.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("river"));
    // The list fills in as answers arrive, so the count alone is not enough: "river trails" can
    // come only from the server's answer, and finding it at index 1 shows that the web suggestions
    // are in place.
    if (!waitFor(
            [&] {
                auto* model = screen->suggestionList()->model();
                return model->rowCount() == 9 && model->index(1, 0).data().toString() == QStringLiteral("river trails");
            },
            15)) {
        // Lists the rows that did arrive, so that a failed run tells a missing source from a
        // changed order.
        auto* model = screen->suggestionList()->model();
        std::cerr << "the suggestions did not show: " << model->rowCount() << " rows";
        for (int row = 0; row < model->rowCount(); ++row) {
            std::cerr << ", " << model->index(row, 0).data().toString().toStdString();
        }
        std::cerr << "\n";
        return 1;
    }
    waitFor([] { return false; }, 1);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "could not write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
