/*
 * Exercises the installed browser screen from the outside: the fixture starts a scripted server,
 * an Engine, a profile and a main window, installs the screen and waits until its home page has
 * loaded. The tests then click bottom bar buttons or trigger a menu action, and poll the
 * application's windows, the tab set or the bookmark store for the effect. They share one browser
 * and run in declaration order, so the tab that the first test opens is still there for the later
 * ones. Teardown releases window, profile and engine in that order.
 */
#include "shell/browser/BrowserScreen.h"

#include "core/app/Engine.h"
#include "core/browser/BookmarkEntryStore.h"
#include "shell/app/MainTabViewController.h"
#include "shell/browser/BrowserBottomBar.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/HistoryBookmarksViewController.h"
#include "shell/browser/TabsViewController.h"
#include "tests/shell/browser/BrowserTestSupport.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace vorn;

// The browser screen as main installs it: its bottom bar's buttons and its share menu reach
// the screens and activities wired behind them.
class BrowserScreenTest : public QObject {
    Q_OBJECT

public:
    explicit BrowserScreenTest(std::filesystem::path home) : m_home(std::move(home)) {}

private:
    std::filesystem::path m_home;
    test::ScriptedServer server;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<shell::BrowserProfile> profile;
    std::unique_ptr<shell::MainTabViewController> window;
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    // Set by initTestCase and never deleted here; it is not used once the window has been reset.
    shell::BrowserViewController* browser = nullptr;

    /// The visible `Screen` whose parent is the main window, if any.
    template <typename Screen> Screen* shownOverTheWindow() const {
        // A window with a parent widget still counts as top-level, so the application's list is
        // searched and the parent check ties a match to this fixture's window.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* screen = qobject_cast<Screen*>(widget);
                screen && screen->isVisible() && screen->parentWidget() == window.get()) {
                return screen;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        server.route("/home.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!doctype html><title>Home page</title><p>home</p>", "text/html");
        });
        engine = std::make_unique<Engine>();
        // Has to be set before the screen is installed, because the wait below expects the first
        // tab to end up on this address.
        engine->settings().set(SettingsKey::homepageURL, server.url("/home.html"));
        profile = std::make_unique<shell::BrowserProfile>(m_home / "web", m_home / "web-cache");
        window = std::make_unique<shell::MainTabViewController>();
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        browser = shell::installBrowserScreen(*window, *profile, *engine, nullptr, analytics);
        QVERIFY(browser);
        // Both conditions are needed: the address shows which page it is, and a progress of 1.0
        // shows that it has finished loading.
        QVERIFY(test::waitUntil([&] {
            const auto url = browser->currentWebView()->lastVisitedUrl().value();
            return url && url->text == server.url("/home.html") &&
                   browser->currentWebView()->estimatedProgress().value() >= 1.0;
        }));
    }

    void cleanupTestCase() {
        // Qt WebEngine needs a profile to outlive its pages, so the window goes first. The 50 ms
        // of event loop lets deferred deletions run before the profile is destroyed.
        window.reset();
        QTest::qWait(50);
        profile.reset();
        engine.reset();
    }

    void theTabsButtonOpensTheGridOverTheWindow() {
        browser->bottomBar()->tabsButton()->click();
        QVERIFY(test::waitUntil([&] { return shownOverTheWindow<shell::TabsViewController>() != nullptr; }));
        auto* grid = shownOverTheWindow<shell::TabsViewController>();
        QVERIFY(grid->isModal());
        grid->findChild<QToolButton*>(QStringLiteral("newTabButton"))->click();
        // The home tab plus the new one make 2. The grid is expected to close by itself
        // afterwards, as nothing here closes it.
        QVERIFY(test::waitUntil([&] { return browser->tabSet().count() == 2; }));
        QVERIFY(test::waitUntil([&] { return shownOverTheWindow<shell::TabsViewController>() == nullptr; }));
    }

    void theBookmarksButtonOpensHistoryAndBookmarksOverTheWindow() {
        browser->bottomBar()->bookmarksButton()->click();
        QVERIFY(
            test::waitUntil([&] { return shownOverTheWindow<shell::HistoryBookmarksViewController>() != nullptr; }));
        auto* screen = shownOverTheWindow<shell::HistoryBookmarksViewController>();
        QVERIFY(screen->isModal());
        screen->close();
    }

    void theShareMenusBookmarkActivityStoresThePage() {
        // The first test left a second tab behind, so the front one, which holds the home page, is
        // selected again before sharing.
        browser->selectTab(browser->webViews().value().front().id, false);
        browser->showShareSheet();
        QMenu* menu = browser->shareMenu();
        QVERIFY(menu);
        QAction* add = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Add bookmark")) {
                add = action;
            }
        }
        QVERIFY(add);
        add->trigger();
        // Triggering the action from code does not dismiss the menu as a real click would, so it
        // is closed by hand.
        menu->close();
        // Each poll reads the engine's database through a new store object, so the entry counts
        // once it is really stored and not when the action returns.
        QVERIFY(test::waitUntil([&] { return !BookmarkEntryStore(engine->database()).allNewestFirst().empty(); }));
        const auto bookmarks = BookmarkEntryStore(engine->database()).allNewestFirst();
        QCOMPARE(bookmarks.front().url, server.url("/home.html"));
        QCOMPARE(analytics->events("Added Bookmark").size(), std::size_t{1});
    }
};

VORN_BROWSER_TEST_MAIN(BrowserScreenTest)

#include "BrowserScreenTest.moc"
