/*
 * Drives a real main window with Qt Test: init shows a new window before each slot and cleanup
 * destroys it, so neither selection nor badge carries over from one slot to the next. The slots
 * click the tab bar or call the window's methods, then read back the badge text, the selected
 * index, the tab colours and the closed signal. The badge slots share one rule: the dot is refused
 * or cleared only while the downloads tab is selected and, if a list check is set, that check
 * accepts the screen it shows.
 */
#include "shell/app/MainTabViewController.h"

#include "shell/app/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

using vorn::shell::MainTabViewController;

class MainTabViewControllerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainTabViewController> window;

    // Selects a tab the way the user does: a click on it.
    void clickTab(int index) {
        // tabRect is in the bar's own coordinates, so the click has to go to the bar and not to
        // the tab widget.
        QTabBar* bar = window->tabWidget()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

private slots:
    void init() {
        window = std::make_unique<MainTabViewController>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void tabsComeInOrderAndTheGlobalReferenceFollowsTheWindow() {
        QTabWidget* tabs = window->tabWidget();
        QCOMPARE(tabs->count(), 4);
        const QStringList titles{"Browser", "Downloads", "Files", "Settings"};
        for (int index = 0; index < 4; ++index) {
            QCOMPARE(tabs->tabText(index), titles[index]);
            QVERIFY(!tabs->tabIcon(index).isNull());
        }
        QCOMPARE(vorn::shell::mainTabController(), window.get());
        // This slot destroys the window early to see the global pointer fall back to null; the
        // reset in cleanup then finds an empty pointer and does nothing.
        window.reset();
        QCOMPARE(vorn::shell::mainTabController(), nullptr);
    }

    void badgeOnAnotherTabIsOneRedDotUntilTheDownloadsListIsShown() {
        window->setSelectedIndex(MainTabViewController::browserTab);
        window->showDownloadsBadge();
        // A second call must reuse the first dot: findChildren would return two labels if each
        // call added one.
        window->showDownloadsBadge();
        QCOMPARE(window->downloadsBadge(), QString::fromUtf8("\u25CF"));
        const auto dots = window->findChildren<QLabel*>("downloadsBadge");
        QCOMPARE(dots.size(), 1);
        QCOMPARE(dots.front()->palette().color(QPalette::WindowText), vorn::shell::Theme::badgeRed());
        QVERIFY(!dots.front()->autoFillBackground());

        // Moving to a tab other than downloads must leave the dot in place; only the click after
        // it clears it.
        clickTab(MainTabViewController::filesTab);
        QCOMPARE(window->downloadsBadge(), QString::fromUtf8("\u25CF"));
        clickTab(MainTabViewController::downloadsTab);
        QCOMPARE(window->selectedIndex(), int(MainTabViewController::downloadsTab));
        QCOMPARE(window->downloadsBadge(), QString());
    }

    void noBadgeWhileTheDownloadsTabIsSelected() {
        clickTab(MainTabViewController::downloadsTab);
        window->showDownloadsBadge();
        QCOMPARE(window->downloadsBadge(), QString());
    }

    void badgeStaysWhenTheDownloadsTabShowsAnotherScreen() {
        bool showsList = false;
        // The check captures showsList by reference, so flipping the flag later changes its answer
        // without installing it again.
        window->setDownloadsListCheck([&](QWidget* screen) {
            return screen == window->screen(MainTabViewController::downloadsTab) && showsList;
        });
        window->showDownloadsBadge();
        clickTab(MainTabViewController::downloadsTab);
        QCOMPARE(window->downloadsBadge(), QString::fromUtf8("\u25CF"));

        // Back on the list, a click on the selected tab clears it, as a tab bar's
        // repeated selection does.
        showsList = true;
        // QTabBar reports no change of current index when the selected tab is clicked again, so
        // clearing the badge cannot hang on that signal alone.
        clickTab(MainTabViewController::downloadsTab);
        QCOMPARE(window->downloadsBadge(), QString());
    }

    void replacingAScreenKeepsTheTabAndItsBadge() {
        window->showDownloadsBadge();
        auto* list = new QLabel("list");
        window->setScreen(MainTabViewController::downloadsTab, list);
        QCOMPARE(window->screen(MainTabViewController::downloadsTab), list);
        QCOMPARE(window->tabWidget()->tabText(MainTabViewController::downloadsTab), QString("Downloads"));
        // QTabWidget has no call that swaps a page in place, and taking one out and inserting
        // another can lose the title or move the selection, hence these checks.
        QCOMPARE(window->selectedIndex(), int(MainTabViewController::browserTab));
        QCOMPARE(window->downloadsBadge(), QString::fromUtf8("\u25CF"));
    }

    void selectedTabTitleIsOrange() {
        clickTab(MainTabViewController::settingsTab);
        QTabBar* bar = window->tabWidget()->tabBar();
        QCOMPARE(bar->tabTextColor(MainTabViewController::settingsTab), vorn::shell::Theme::systemOrange());
        // An invalid colour means that the bar paints the title from its palette, so only the
        // selected tab carries a colour of its own.
        QVERIFY(!bar->tabTextColor(MainTabViewController::browserTab).isValid());
    }

    void closingTheWindowIsReported() {
        QSignalSpy closed(window.get(), &MainTabViewController::closed);
        window->close();
        QCOMPARE(closed.count(), 1);
    }

    void ctrlQClosesTheWindowOnce() {
        window->show();
        window->activateWindow();
        // A shortcut with window context fires only in the active window, so the key has to wait
        // for activation.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy closed(window.get(), &MainTabViewController::closed);
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->isVisible());
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); // gone from view: nothing more
        QCOMPARE(closed.count(), 1);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; Qt Test
// finds the slots through it.
QTEST_MAIN(MainTabViewControllerTest)
#include "MainTabViewControllerTest.moc"
