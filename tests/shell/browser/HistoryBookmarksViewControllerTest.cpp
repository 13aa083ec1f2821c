/*
 * Drives the history and bookmarks screen inside a real browser window against a local scripted
 * server and checks what it lists, searches, opens, deletes and renames. Each test run gets its
 * own folder, settings, database and browser, while the server, web profile and download manager
 * last for the whole run. Tests usually write records and the stored segment first, then open the
 * screen through the bottom bar's button, act on its widgets and compare list rows, stored records
 * or server requests. Since lists and pages change asynchronously, many checks poll the event loop
 * until a condition holds. The page loading helper has to succeed in the setup before a test
 * starts.
 */
#include "shell/browser/HistoryBookmarksViewController.h"

#include "core/browser/BookmarkEntryStore.h"
#include "core/browser/HistoryEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/Hash.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Uuid.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/QtMainQueue.h"
#include "shell/browser/BrowserBottomBar.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserShareActivities.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/HistoryCellView.h"
#include "shell/browser/PageListModel.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestSupport.h"
#include "tests/shell/browser/BrowserTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

#include <mutex>
#include <unordered_map>

using namespace vorn;
using vorn::shell::BrowserViewController;
using vorn::shell::HistoryBookmarksViewController;
using vorn::shell::PageListModel;

namespace {

// An upper bound in milliseconds. The waits that use it end as soon as their condition holds, so
// only a failing load takes the full 20 seconds.
constexpr int LOAD_TIMEOUT_MS = 20'000;

// The title goes in unescaped, so pass plain words only. It becomes the tab's title, which is why
// the bookmark added from /a.html is later expected to be called "a".
std::string page(const std::string& title) {
    return "<!doctype html><html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
}

// Qt counts milliseconds and RecordDate is built here from microseconds, hence the factor: one
// second after the epoch is 1000 ms and becomes 1,000,000 µs.
RecordDate at(const QDateTime& when) {
    return RecordDate(std::chrono::microseconds(when.toMSecsSinceEpoch() * 1000));
}

/// Noon of the day `daysAgo` days before today, local time.
RecordDate noonDaysAgo(int daysAgo) {
    // Noon lies far from both ends of the day, so tests can add or subtract a few minutes without
    // moving a record under another header. Counting calendar days keeps this true across a clock
    // change.
    return at(QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(12, 0)));
}

// Gives each record a fresh id, so two records with the same URL and title are still different. A
// test that needs a particular id overwrites it before adding the record.
template <typename Entry> Entry record(const std::string& url, const std::string& title, RecordDate date) {
    Entry entry;
    entry.id = makeUuidString();
    entry.url = url;
    entry.title = title;
    entry.date = date;
    return entry;
}

/// What a list shows, row by row: "# header" for a day, "title | url" for a record.
QStringList shown(const QListView& list) {
    QStringList rows;
    const auto* model = list.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Plain data() reads the display role, that is the title or the header's text. An empty
        // title leaves the row starting with " | ", which the rename test relies on.
        rows << (index.data(PageListModel::isHeaderRole).toBool()
                     ? "# " + index.data().toString()
                     : index.data().toString() + " | " + index.data(PageListModel::urlRole).toString());
    }
    return rows;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so tests cannot
// see each other's records or settings. What initTestCase() makes, and the recorded agents, carry
// over, so tests compare request counts with a value read beforehand.
class HistoryBookmarksViewControllerTest : public QObject {
    Q_OBJECT

private:
    test::ScriptedServer server;
    std::unique_ptr<shell::BrowserProfile> profile;
    std::shared_ptr<DownloadManager> downloads;
    std::unique_ptr<test::TemporaryDirectory> folder;
    std::unique_ptr<Settings> settings;
    DatabasePtr database;
    std::shared_ptr<test::RecordingAnalytics> analytics;
    std::unique_ptr<shell::BrowserShareActivities> activities;
    std::unique_ptr<BrowserViewController> browser;
    // Guards agents, which the server's request handler fills while the test reads it.
    std::mutex agentsMutex;
    std::vector<std::string> agents; // the User-Agent of every request for /ua.html

    // The profile and the settings are handed over as raw pointers, so both have to outlive the
    // browser; cleanup() resets the browser first for this reason. The hooks capture this and look
    // up browser and activities when they are called, because browser is still null while they are
    // being set.
    void makeBrowser() {
        shell::BrowserScreenServices services;
        services.tab.profile = profile.get();
        services.tab.settings = settings.get();
        services.tab.downloadManager = downloads;
        services.tab.history = std::make_shared<HistoryEntryStore>(database);
        services.database = database;
        services.analytics = analytics;
        // Wired as the application wires them.
        services.hooks.showHistoryBookmarks = [this] {
            HistoryBookmarksViewController::present(*browser, {.database = database, .settings = *settings});
        };
        services.hooks.performShareActivity = [this](const ShareActivity& activity, const ShareSheet& sheet,
                                                     shell::WebView* tab) {
            activities->perform(activity, sheet, tab);
        };
        browser = std::make_unique<BrowserViewController>(std::move(services));
        browser->resize(900, 700);
        browser->show();
        // A failed QVERIFY returns from this helper only, not from the function that called it.
        QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    }

    // Polls until the current tab shows the server's page for this path. The address is compared
    // as well as the progress, because the previous page may still stand at full progress just
    // after a new load was asked for. The tab is fetched anew on each poll, as it may be missing
    // or replaced meanwhile.
    void waitForPage(const std::string& path) {
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto* tab = browser->currentWebView();
                const auto url = tab ? tab->lastVisitedUrl().value() : std::nullopt;
                return url && url->text == server.url(path) && tab->estimatedProgress().value() >= 1.0;
            },
            LOAD_TIMEOUT_MS));
    }

    /// Opens the screen with the browser's bookmarks button.
    HistoryBookmarksViewController* openScreen() {
        // The screen is looked up among the browser's children, so a screen that is closing but
        // not yet deleted could be found in place of the new one. Wait for the old one to be gone
        // before reopening. The result is null if no screen appeared, and callers check for that.
        browser->bottomBar()->bookmarksButton()->click();
        auto* screen = browser->findChild<HistoryBookmarksViewController*>();
        if (screen) {
            (void)QTest::qWaitForWindowExposed(screen);
        }
        return screen;
    }

    static QListView* shownList(HistoryBookmarksViewController& screen) {
        return screen.selectedSegment() == 0 ? screen.historyTable() : screen.bookmarkTable();
    }

    // Sets the text as a whole, which emits textChanged but not textEdited. The short wait runs
    // the event loop, so the callers can check the lists directly afterwards.
    static void search(HistoryBookmarksViewController& screen, const QString& text) {
        screen.searchField()->setText(text);
        QTest::qWait(30);
    }

    // Sets the focus first, so that a shortcut or handler tied to the focused widget sees the key
    // as it would from a user. The wait lets the effect, such as a prompt opening, happen before
    // the caller looks.
    static void press(QWidget* target, int key) {
        target->setFocus();
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        QTest::qWait(30);
    }

    // Reads the menu that is already there, so showShareSheet() has to come first. Its main use is
    // to list the offered entries when the wanted one is missing.
    QStringList shareMenuTexts() {
        QStringList texts;
        for (QAction* action : browser->shareMenu()->actions()) {
            texts << action->text();
        }
        return texts;
    }

    // Opens the menu anew for each choice, because its entries depend on the present state: after
    // "Remove homepage" the next menu has to offer "Set as homepage". The text must match exactly,
    // and the chosen entry must carry an icon.
    void chooseInShareMenu(const QString& text) {
        browser->showShareSheet();
        QMenu* menu = browser->shareMenu();
        QVERIFY(menu);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                chosen = action;
            }
        }
        QVERIFY2(chosen, qPrintable(shareMenuTexts().join(", ")));
        QVERIFY(!chosen->icon().isNull());
        // Triggering an action from code does not close its menu as a click would, so the menu is
        // closed by hand.
        chosen->trigger();
        menu->close();
    }

    // Takes the lock itself, so it must not be called while the same thread already holds
    // agentsMutex, which is not recursive.
    std::size_t agentCount() {
        std::lock_guard lock(agentsMutex);
        return agents.size();
    }

private slots:
    void initTestCase() {
        for (const std::string name : {"home", "a", "b"}) {
            // The name is captured by value because the handler runs long after this turn of the
            // loop has ended.
            server.route("/" + name + ".html", [name](const httplib::Request&, httplib::Response& response) {
                response.set_content(page(name), "text/html");
            });
        }
        // Notes the agent before the answer is sent, so once the page has loaded its entry is
        // already in the list.
        server.route("/ua.html", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(agentsMutex);
            agents.push_back(request.get_header_value("User-Agent"));
            response.set_content(page("agent"), "text/html");
        });
        // Web storage lies below HOME and is shared by all the tests, unlike the records and
        // settings, which init() places in a folder of their own.
        const auto storage = std::filesystem::path(qgetenv("HOME").toStdString());
        profile = std::make_unique<shell::BrowserProfile>(storage / "web", storage / "web-cache");
        downloads = DownloadManager::make();
    }

    // The order matters. The folder has to exist before the settings and database files in it, and
    // both have to exist before the activities and the browser that use them. Waiting for the home
    // page gives every test the same loaded starting point.
    void init() {
        folder = std::make_unique<test::TemporaryDirectory>();
        settings = std::make_unique<Settings>(folder->path() / "settings.json");
        // Stored before the browser is made, since the wait at the end of init() expects the first
        // tab to load this page by itself.
        settings->set(SettingsKey::homepageURL, server.url("/home.html"));
        database = Database::open(folder->path() / "records.sqlite3");
        analytics = std::make_shared<test::RecordingAnalytics>();
        activities = std::make_unique<shell::BrowserShareActivities>(database, *settings, analytics);
        makeBrowser();
        waitForPage("/home.html");
    }

    // Takes things down roughly in reverse. The browser goes first, and the pause lets deferred
    // deletes run while the database and settings that those objects may use are still there. The
    // folder goes last because their files lie in it.
    void cleanup() {
        test::closeDialogs();
        browser.reset();
        QTest::qWait(50); // the closed tabs' and screens' deferred deletes
        activities.reset();
        database.reset();
        settings.reset();
        folder.reset();
    }

    // The visits are added out of order, so the expected order can come only from their dates.
    // Those at 23:50 and 0:05 fall on the same calendar day and must share one header, which
    // grouping by 24-hour spans from now would not give.
    void historyStandsByDayUnderItsHeaders() {
        const HistoryEntryStore history(database);
        history.add(record<HistoryEntry>("http://old.test/", "Three days ago", noonDaysAgo(3)));
        history.add(record<HistoryEntry>("http://yesterday.test/evening", "Yesterday evening",
                                         at(QDateTime(QDate::currentDate().addDays(-1), QTime(23, 50)))));
        history.add(record<HistoryEntry>("http://yesterday.test/night", "Just after midnight",
                                         at(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 5)))));
        history.add(record<HistoryEntry>("http://today.test/", "<b>Today</b>\nsecond line", noonDaysAgo(0)));
        settings->set(SettingsKey::historyTabIndex, std::int64_t{0});
        auto* screen = openScreen();
        QVERIFY(screen);
        QVERIFY(screen->historyTable()->isVisible());
        QVERIFY(!screen->bookmarkTable()->isVisible());
        QVERIFY(!screen->emptyLabel()->isVisible());
        QCOMPARE(screen->searchField()->placeholderText(), QStringLiteral("Search"));
        QVERIFY(screen->searchField()->hasFocus());
        // Days older than yesterday are headed by weekday, month name, day without a leading zero
        // and year. The text is built from today's date, so the test holds on whatever day it
        // runs.
        const QString threeDaysAgo = QLocale(QLocale::English, QLocale::UnitedStates)
                                         .toString(QDate::currentDate().addDays(-3), "dddd, MMMM d, yyyy");
        // Seven rows: three headers and four visits. Markup and line break stand in the model
        // exactly as stored; putting a text on one line is left to the cell's painting.
        QCOMPARE(shown(*screen->historyTable()),
                 (QStringList{"# Today", "<b>Today</b>\nsecond line | http://today.test/", "# Yesterday",
                              "Yesterday evening | http://yesterday.test/evening",
                              "Just after midnight | http://yesterday.test/night", "# " + threeDaysAgo,
                              "Three days ago | http://old.test/"}));
        // Headers are not rows: Down from the search field steps onto the first visit.
        press(screen->searchField(), Qt::Key_Down);
        QCOMPARE(screen->historyTable()->currentIndex().row(), 1);
        press(screen->historyTable(), Qt::Key_Down);
        // Row 2 is the "Yesterday" header, so Down goes from row 1 straight to row 3.
        QCOMPARE(screen->historyTable()->currentIndex().row(), 3);

        // A visit recorded meanwhile shows at once; the current row stays on its visit.
        history.add(record<HistoryEntry>("http://now.test/", "Meanwhile", noonDaysAgo(0) + std::chrono::minutes(1)));
        // The list had seven rows. The new visit is dated 12:01 today, a minute after the other
        // one, so it comes first under "Today" and pushes the rest down by one.
        QVERIFY(QTest::qWaitFor([&] { return shown(*screen->historyTable()).size() == 8; }));
        QCOMPARE(shown(*screen->historyTable()).at(1), QStringLiteral("Meanwhile | http://now.test/"));
        // The current visit has moved from row 3 to row 4, so it is checked by its title and not
        // by its row number.
        QCOMPARE(screen->historyTable()->currentIndex().data().toString(), QStringLiteral("Yesterday evening"));
    }

    // The last two rows are odd stored values. A number beyond the two segments, here 7, opens the
    // bookmarks and is stored again as 1; a text opens the history and is replaced by 0.
    void theSegmentIsRestoredAndStored_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("segment");
        QTest::addColumn<qint64>("storedAfter");
        QTest::newRow("history") << QVariant(qint64{0}) << 0 << qint64{0};
        QTest::newRow("bookmarks") << QVariant(qint64{1}) << 1 << qint64{1};
        QTest::newRow("7 is bookmarks") << QVariant(qint64{7}) << 1 << qint64{1};
        QTest::newRow("a text is history") << QVariant(QStringLiteral("one")) << 0 << qint64{0};
    }
    void theSegmentIsRestoredAndStored() {
        QFETCH(QVariant, stored);
        QFETCH(int, segment);
        QFETCH(qint64, storedAfter);
        // The text has to be stored as a text, not converted to a number first, or the last data
        // row would not test a value of the wrong type.
        if (stored.typeId() == QMetaType::QString) {
            settings->set(SettingsKey::historyTabIndex, stored.toString().toStdString());
        } else {
            settings->set(SettingsKey::historyTabIndex, std::int64_t{stored.toLongLong()});
        }
        // QPointer turns null when the screen is deleted. Waiting for that proves the screen is
        // really gone, not just hidden, and makes the next openScreen() find the new one.
        QPointer<HistoryBookmarksViewController> screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(screen->selectedSegment(), segment);
        QVERIFY(screen->segmentButton(segment)->isChecked());
        QCOMPARE(screen->segmentButton(0)->width(), HistoryBookmarksViewController::SEGMENT_WIDTH);
        // Checked before any click: opening alone has already written back the corrected value,
        // such as 1 in place of 7.
        QCOMPARE(settings->integer(SettingsKey::historyTabIndex), storedAfter);
        QCOMPARE(screen->windowTitle(), segment == 0 ? QStringLiteral("History") : QStringLiteral("Bookmarks"));

        // The other segment, then Escape: the screen reopens on it.
        QTest::mouseClick(screen->segmentButton(1 - segment), Qt::LeftButton);
        // 1 - segment swaps 0 and 1. The choice is stored at the click, so it does not depend on
        // how the screen is closed.
        QCOMPARE(settings->integer(SettingsKey::historyTabIndex), qint64{1 - segment});
        QTest::keyClick(screen.data(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return screen.isNull(); }));
        screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(screen->selectedSegment(), 1 - segment);
        QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return screen.isNull(); }));
    }

    void theEmptyTextsAndTheSearchFollowTheShownSegment() {
        auto* screen = openScreen();
        QVERIFY(screen);
        // The settings are new and hold no segment, so the test picks one itself and does not lean
        // on the default.
        screen->selectSegment(0);
        // Nothing stored: no list, no search field, the empty text.
        QVERIFY(!screen->historyTable()->isVisible());
        QVERIFY(!screen->searchField()->isVisible());
        QVERIFY(screen->emptyLabel()->isVisible());
        QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No history"));
        screen->selectSegment(1);
        QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No bookmarks"));
        QVERIFY(!screen->searchField()->isVisible());

        // These stores are temporaries on the same database. The records outlive them, and the
        // screen that is already open has to notice the additions.
        HistoryEntryStore(database).add(record<HistoryEntry>("http://news.test/apple", "Fruit", noonDaysAgo(0)));
        HistoryEntryStore(database).add(record<HistoryEntry>("http://other.test/", "APPLE pie", noonDaysAgo(1)));
        BookmarkEntryStore(database).add(record<BookmarkEntry>("http://cars.test/", "Cars", noonDaysAgo(0)));
        screen->selectSegment(0);
        QVERIFY(QTest::qWaitFor([&] { return screen->historyTable()->isVisible(); }));
        QVERIFY(screen->searchField()->isVisible());

        // Mixed case finds a URL in lower case and a title in capitals.
        search(*screen, "aPPle");
        // pageCount() leaves out the headers. The two visits lie on two days, so the list itself
        // has four rows, but the count is 2: one match by URL, one by title.
        QCOMPARE(screen->historyRows()->pageCount(), 2);
        // A search without matches on one segment, then the other: each keeps its own
        // empty text and the search field stays to change the search.
        search(*screen, "zebra");
        QVERIFY(!screen->historyTable()->isVisible());
        QVERIFY(screen->emptyLabel()->isVisible());
        QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No history"));
        QVERIFY(screen->searchField()->isVisible());
        screen->selectSegment(1);
        QVERIFY(!screen->bookmarkTable()->isVisible());
        QVERIFY(!screen->historyTable()->isVisible());
        QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No bookmarks"));
        QVERIFY(screen->emptyLabel()->isVisible());
        QVERIFY(screen->searchField()->isVisible());
        // The same search is applied to the segment switched to.
        search(*screen, "car");
        QVERIFY(screen->bookmarkTable()->isVisible());
        QCOMPARE(shown(*screen->bookmarkTable()), QStringList{"Cars | http://cars.test/"});
        screen->selectSegment(0);
        // No visit has "car" in its URL or title, so the history stays empty under the search that
        // found a bookmark.
        QVERIFY(!screen->historyTable()->isVisible());
        QVERIFY(screen->emptyLabel()->isVisible());
        search(*screen, "");
        QVERIFY(screen->historyTable()->isVisible());
        QVERIFY(!screen->emptyLabel()->isVisible());
        QCOMPARE(screen->historyRows()->pageCount(), 2);
    }

    void aRowOpensItsStoredUrlInTheCurrentTabAndDismisses_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }
    void aRowOpensItsStoredUrlInTheCurrentTabAndDismisses() {
        QFETCH(bool, byKey);
        // A long title is painted elided; the stored URL is what opens.
        const std::string url = server.url("/b.html?q=" + std::string(300, 'x'));
        HistoryEntryStore(database).add(record<HistoryEntry>(url, std::string(10'000, 'T'), noonDaysAgo(0)));
        settings->set(SettingsKey::historyTabIndex, std::int64_t{0});
        QPointer<HistoryBookmarksViewController> screen = openScreen();
        QVERIFY(screen);
        QListView* list = screen->historyTable();
        QCOMPARE(screen->historyRows()->pageCount(), 1);
        // The server keeps counting across data rows. After the "click" row the count is already
        // above zero, so the "Enter" row proves a new request only by exceeding the number read
        // here.
        const std::size_t before = server.requestCount("/b.html");
        if (byKey) {
            list->setFocus();
            // Row 0 is the day's header, so the single visit is at row 1.
            list->setCurrentIndex(list->model()->index(1, 0));
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // A day's header opens nothing and keeps the screen.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(0, 0)).center());
            QVERIFY(!screen.isNull());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(1, 0)).center());
        }
        // Opening is checked in three steps: the screen is deleted, the server gets the request,
        // and the tab shows the full stored address. From here on, list points into a deleted
        // screen and must not be used.
        QVERIFY(QTest::qWaitFor([&] { return screen.isNull(); }));
        QVERIFY(QTest::qWaitFor([&] { return server.requestCount("/b.html") > before; }, LOAD_TIMEOUT_MS));
        QVERIFY(QTest::qWaitFor(
            [&] { return browser->currentWebView()->url().toString(QUrl::FullyEncoded).toStdString() == url; },
            LOAD_TIMEOUT_MS));
    }

    void aRowThatIsNoUrlOpensNothingButDismisses() {
        BookmarkEntryStore(database).add(record<BookmarkEntry>("not a url at all", "Broken", noonDaysAgo(0)));
        settings->set(SettingsKey::historyTabIndex, std::int64_t{1});
        QPointer<HistoryBookmarksViewController> screen = openScreen();
        QVERIFY(screen);
        // Bookmarks stand without day headers, so the first one is row 0, unlike in the history.
        screen->openRow(*screen->bookmarkTable(), 0);
        QVERIFY(QTest::qWaitFor([&] { return screen.isNull(); }));
        // Still the page that init() loaded: the broken text neither navigated nor cleared the
        // tab.
        QCOMPARE(browser->currentWebView()->url().toString().toStdString(), server.url("/home.html"));
    }

    void rowsWithEqualHashesEachDeleteAlone() {
        // A birthday search finds two ids whose 32-bit hashes are equal in a few ten
        // thousand tries; the list must still show and delete them apart.
        std::unordered_map<std::uint32_t, std::string> seen;
        std::string firstId;
        std::string secondId;
        while (firstId.empty()) {
            auto id = makeUuidString();
            // When the hash is already a key, emplace adds nothing and returns the earlier entry,
            // so it->second is the other id with the same hash. The new id was passed as a copy
            // source and can still be moved from below.
            const auto [it, added] = seen.emplace(fnvHash32(id), id);
            if (!added) {
                firstId = it->second;
                secondId = std::move(id);
            }
        }
        auto first = record<HistoryEntry>("http://first.test/", "First", noonDaysAgo(0));
        first.id = firstId;
        // The three visits are a minute apart, at 12:00, 11:59 and 11:58, which fixes their order
        // under one header.
        auto second = record<HistoryEntry>("http://second.test/", "Second", noonDaysAgo(0) - std::chrono::minutes(1));
        second.id = secondId;
        const HistoryEntryStore history(database);
        history.add(first);
        history.add(second);
        history.add(record<HistoryEntry>("http://third.test/", "Third", noonDaysAgo(0) - std::chrono::minutes(2)));
        settings->set(SettingsKey::historyTabIndex, std::int64_t{0});
        auto* screen = openScreen();
        QVERIFY(screen);
        QListView* list = screen->historyTable();
        QCOMPARE(shown(*list), (QStringList{"# Today", "First | http://first.test/", "Second | http://second.test/",
                                            "Third | http://third.test/"}));

        // Delete on the current row.
        list->setCurrentIndex(list->model()->index(2, 0));
        press(list, Qt::Key_Delete);
        QVERIFY(QTest::qWaitFor([&] { return screen->historyRows()->pageCount() == 2; }));
        QCOMPARE(shown(*list), (QStringList{"# Today", "First | http://first.test/", "Third | http://third.test/"}));
        // The store is asked as well as the list: exactly one of three records is gone, so the
        // equal hash did not take "First" along with "Second".
        QCOMPARE(history.count(), std::int64_t{2});
        // The keys stay in the list, on the row that took the deleted one's place.
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Third"));

        // The row menu's "Delete".
        const QPoint firstRow = list->visualRect(list->model()->index(1, 0)).center();
        // Emits the list's own signal by name, standing in for a right click. The point is in
        // viewport coordinates, which is what visualRect() returns.
        QMetaObject::invokeMethod(list, "customContextMenuRequested", Q_ARG(QPoint, firstRow));
        QMenu* menu = screen->rowMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1); // history rows cannot be renamed
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("Delete"));
        menu->actions().front()->trigger();
        menu->close();
        QVERIFY(QTest::qWaitFor([&] { return screen->historyRows()->pageCount() == 1; }));
        QCOMPARE(shown(*list), (QStringList{"# Today", "Third | http://third.test/"}));
        // A row whose record went meanwhile: nothing happens.
        history.removeAll();
        // Called directly after the removal without running the event loop, so the list may still
        // hold "Third" at row 1. deleteRow() has to cope with that and report false.
        QVERIFY(!screen->deleteRow(*list, 1));
    }

    void aBookmarkRenamedMovesToTheTop() {
        const BookmarkEntryStore bookmarks(database);
        // Kept in full, so that it can be compared with the stored bookmark after Cancel and its
        // id with the one after renaming. The "&" matters because Qt menus and buttons otherwise
        // take it as a shortcut mark.
        const auto older = record<BookmarkEntry>("http://older.test/", "Older & wiser", noonDaysAgo(2));
        bookmarks.add(older);
        bookmarks.add(record<BookmarkEntry>("http://newer.test/", "Newer", noonDaysAgo(1)));
        settings->set(SettingsKey::historyTabIndex, std::int64_t{1});
        auto* screen = openScreen();
        QVERIFY(screen);
        QListView* list = screen->bookmarkTable();
        QCOMPARE(shown(*list), (QStringList{"Newer | http://newer.test/", "Older & wiser | http://older.test/"}));

        // The row menu offers both, in this order; its "&" is shown as written.
        QMetaObject::invokeMethod(list, "customContextMenuRequested",
                                  Q_ARG(QPoint, list->visualRect(list->model()->index(1, 0)).center()));
        QVERIFY(screen->rowMenu());
        QStringList entries;
        for (QAction* action : screen->rowMenu()->actions()) {
            entries << action->text();
        }
        QCOMPARE(entries, (QStringList{"Delete", "Rename"}));
        screen->rowMenu()->close();
        // The menu key opens the same menu for the current row.
        list->setCurrentIndex(list->model()->index(0, 0));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Menu);
        QVERIFY(screen->rowMenu());
        QVERIFY(screen->rowMenu()->isVisible());
        QCOMPARE(screen->rowMenu()->actions().size(), 2);
        screen->rowMenu()->close();

        // F2 asks for the new title, holding the stored one; Cancel changes nothing.
        list->setCurrentIndex(list->model()->index(1, 0));
        press(list, Qt::Key_F2);
        QCOMPARE(test::openDialogs().size(), std::size_t{1});
        shell::AlertDialog* prompt = test::openDialogs().front();
        QCOMPARE(prompt->titleText(), QStringLiteral("Rename Bookmark"));
        QCOMPARE(prompt->messageText(), QStringLiteral("Insert new bookmark name:"));
        QCOMPARE(prompt->fields().size(), 1);
        QCOMPARE(prompt->fields().front()->text(), QStringLiteral("Older & wiser"));
        QStringList buttons;
        for (QPushButton* button : prompt->actionButtons()) {
            buttons << button->text();
        }
        QCOMPARE(buttons, (QStringList{"Cancel", "Rename"}));
        // choose() takes the button's position in the order just checked: 0 is "Cancel", 1 is
        // "Rename".
        prompt->choose(0);
        QTest::qWait(50);
        QCOMPARE(bookmarks.count(), std::int64_t{2});
        // The oldest bookmark still equals the one added at the start, so opening the prompt and
        // cancelling wrote nothing.
        QCOMPARE(bookmarks.allNewestFirst().back(), older);

        // An empty title is accepted: the bookmark keeps its URL, gets a new id and goes on top.
        press(list, Qt::Key_F2);
        // The first prompt is gone and the current row is still the older bookmark, so F2 asks
        // about the same one again.
        prompt = test::openDialogs().front();
        prompt->fields().front()->clear();
        prompt->choose(1);
        QVERIFY(QTest::qWaitFor([&] { return shown(*list).front() == QStringLiteral(" | http://older.test/"); }));
        QCOMPARE(shown(*list), (QStringList{" | http://older.test/", "Newer | http://newer.test/"}));
        const auto top = bookmarks.allNewestFirst().front();
        // A new id with still two rows in the list means that renaming replaces the record.
        // Anything that holds the old id no longer finds the bookmark.
        QVERIFY(top.id != older.id);
        QCOMPARE(top.title, std::string());
    }

    void storedTextsArePaintedOnOneLine_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("painted");
        // Each line break or tab becomes one space and runs are not merged: "\r\t" gives the two
        // spaces before "third".
        QTest::newRow("line breaks") << QByteArray("first\nsecond\r\tthird") << QStringLiteral("first second  third");
        QTest::newRow("markup stays text") << QByteArray("<b>bold</b> &amp;") << QStringLiteral("<b>bold</b> &amp;");
        // The first bad byte starts a two-byte sequence that the space breaks off, so it becomes
        // one replacement character and the space survives. The second can never occur in UTF-8
        // and becomes another.
        QTest::newRow("invalid UTF-8") << QByteArray("caf\xC3 \xFF") << QStringLiteral("caf\uFFFD \uFFFD");
        // The painted text is cut at 2000 characters, so 10,000 come out as the first 2000 with no
        // mark added.
        QTest::newRow("10 kB") << QByteArray(10'000, 'x') << QString(2000, QLatin1Char('x'));
    }
    void storedTextsArePaintedOnOneLine() {
        // The input is bytes because a QString could not hold the invalid UTF-8. It is decoded on
        // the way into oneLine(), as a stored text would be.
        QFETCH(QByteArray, stored);
        QFETCH(QString, painted);
        QCOMPARE(shell::HistoryCellView::oneLine(QString::fromStdString(stored.toStdString())), painted);
    }

    void theShareMenuActivitiesDoTheirWork() {
        settings->set(SettingsKey::historyTabIndex, std::int64_t{1});
        QPointer<HistoryBookmarksViewController> screen = openScreen();
        QVERIFY(screen);
        auto* tab = browser->currentWebView();
        tab->load(QUrl(QString::fromStdString(server.url("/a.html"))));
        waitForPage("/a.html");

        // A bookmark with the page's title, listed at once on the open screen.
        chooseInShareMenu("Add bookmark");
        // The analytics recorder is made anew for each test, so its counts start from zero.
        QCOMPARE(analytics->events("Added Bookmark").size(), std::size_t{1});
        QVERIFY(QTest::qWaitFor([&] { return screen->bookmarkRows()->pageCount() == 1; }));
        QCOMPARE(shown(*screen->bookmarkTable()), QStringList{QString::fromStdString("a | " + server.url("/a.html"))});
        screen->reject();

        // The homepage: removed, then set to the shown page.
        chooseInShareMenu("Remove homepage");
        // init() stored a homepage, which is why removal comes first; afterwards the key is
        // missing altogether.
        QVERIFY(!settings->hasValue(SettingsKey::homepageURL));
        QCOMPARE(analytics->events("Homepage Remove").size(), std::size_t{1});
        chooseInShareMenu("Set as homepage");
        QCOMPARE(settings->string(SettingsKey::homepageURL).value_or(""), server.url("/a.html"));
        const auto set = analytics->events("Homepage Set");
        QCOMPARE(set.size(), std::size_t{1});
        QVERIFY(set.front().properties.contains("host"));

        // The site switches reload the tab with the other user agent, each once.
        tab->load(QUrl(QString::fromStdString(server.url("/ua.html"))));
        waitForPage("/ua.html");
        // Read after the first load, so that load is included. If it gives 1, the mobile request
        // is agents[1], the desktop request is agents[2] and the final count must be 3.
        const std::size_t loads = agentCount();
        QVERIFY(tab->isDesktopMode());
        chooseInShareMenu("Request mobile site");
        // Waits for the request to reach the server before the next switch, so that the two
        // reloads are recorded separately and in order.
        QVERIFY(QTest::qWaitFor([&] { return agentCount() == loads + 1; }, LOAD_TIMEOUT_MS));
        QVERIFY(!tab->isDesktopMode());
        chooseInShareMenu("Request desktop site");
        QVERIFY(QTest::qWaitFor([&] { return agentCount() == loads + 2; }, LOAD_TIMEOUT_MS));
        QVERIFY(tab->isDesktopMode());
        {
            // The block ends the lock before agentCount() takes the same mutex further down;
            // keeping it would block the test on itself.
            std::lock_guard lock(agentsMutex);
            QCOMPARE(QString::fromStdString(agents[loads]), QString::fromStdString(tab->mobileUserAgent()));
            QCOMPARE(QString::fromStdString(agents[loads + 1]), QString::fromStdString(tab->desktopUserAgent()));
        }

        // The menu of a tab closed meanwhile switches nothing, not the tab that replaced it.
        browser->showShareSheet();
        QMenu* menu = browser->shareMenu();
        QVERIFY(menu);
        // Taken before the tab is closed, so the action still belongs to the old tab. The site
        // switch is the last entry of the menu.
        QAction* toMobile = menu->actions().back();
        QCOMPARE(toMobile->text(), QStringLiteral("Request mobile site"));
        browser->closeTab(tab->id());
        // Only the address of the old tab is compared here. It must not be dereferenced any more,
        // since it is deleted during the pause that follows.
        QVERIFY(QTest::qWaitFor([&] { return browser->currentWebView() && browser->currentWebView() != tab; }));
        QTest::qWait(50); // the closed tab's deferred delete
        toMobile->trigger();
        menu->close();
        // Something that should not happen cannot be polled for, so a fixed pause gives an
        // unwanted reload time to reach the server before the count is compared.
        QTest::qWait(500);
        QVERIFY(browser->currentWebView()->isDesktopMode());
        QCOMPARE(agentCount(), loads + 2);
    }
};

// The temporary home is declared first and so removed last, after the application and everything
// in it. The process and its environment are prepared before the QApplication exists, so that Qt
// starts with them.
int main(int argc, char** argv) {
    test::TemporaryDirectory home;
    test::prepareBrowserTestProcess(home.path());
    // The headers are written in this locale and the days counted in this zone.
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    qputenv("TZ", "Europe/Berlin");
    // Qt honours this attribute only if it is set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    Queue::installMain(std::make_shared<shell::QtMainQueue>());
    int status = 0;
    {
        // The inner block destroys the test object, with its server, profile and downloads, while
        // the main queue and the application still exist. Moving it out would end them after
        // Queue::shutdown().
        HistoryBookmarksViewControllerTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    Queue::shutdown();
    return status;
}

#include "HistoryBookmarksViewControllerTest.moc"
