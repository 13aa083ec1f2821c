/*
 * Shows the downloads screen in a main window, feeds it downloads, and checks its rows, keys,
 * clicks, sheet, menu, badge and tool tip. The suite-wide setup moves the home directory and
 * installs the main queue and alert presenter, then the setup before a test puts in a new
 * DownloadManager and builds the window on it. Rows come from two places that must agree: the
 * manager's registry of live tasks and the records in DownloadEntryStore. Tests mostly fill both
 * through storeDownload, then poll with the QTRY macros because the list catches up later. After a
 * test the window goes first, then the tasks and their records.
 */
#include "shell/downloads/DownloadsViewController.h"

#include "core/downloads/DownloadEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadTask.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/QtAlertPresenter.h"
#include "shell/app/QtMainQueue.h"
#include "shell/downloads/DownloadCellView.h"
#include "shell/downloads/DownloadRowDelegate.h"
#include "shell/downloads/DownloadsListModel.h"
#include "shell/downloads/DownloadsTab.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QStyleOptionViewItem>

#include <cstdlib>
#include <memory>

using namespace vorn;
using vorn::shell::DownloadCellView;
using vorn::shell::DownloadsViewController;
using vorn::shell::MainTabViewController;

namespace {

/// A live download in the shared registry and its stored record, as the engine leaves
/// them once a download has been saved.
std::shared_ptr<DownloadTask> storeDownload(std::int64_t id, const std::string& name, DownloadStatus status) {
    DownloadTask::Setup setup;
    setup.id = id;
    // The address is the loopback one, so a test that sets the download connecting does not reach
    // beyond this machine.
    setup.url = "http://127.0.0.1:9/files/" + name;
    setup.fileName = name;
    setup.savePath = DownloadTask::makeSavePath(name);
    setup.status = status;
    setup.contentLength = 1000;
    auto task = DownloadTask::make(setup);
    // The task is registered before its record is saved: a record with no live task gets no row,
    // so a listing made right after the save must already find the task.
    DownloadManager::shared()->downloadTasks[id] = task;

    DownloadEntry entry;
    entry.id = id;
    entry.url = setup.url;
    entry.filename = name;
    entry.savePath = setup.savePath;
    entry.setStatus(status);
    entry.contentLength = 1000;
    // forgetRecord builds the same string from the id, "token-2" for id 2, and hands it to
    // remove() with that id. The two spellings have to change together.
    entry.creationToken = "token-" + std::to_string(id);
    DownloadEntryStore().save(entry);
    return task;
}

void forgetRecord(std::int64_t id) {
    (void)DownloadEntryStore().remove(id, "token-" + std::to_string(id));
}

// Asks the model and not the cell, so it also works for a row that has no cell at the moment.
std::int64_t idOfRow(const DownloadsViewController& screen, int row) {
    return screen.model()->data(screen.model()->index(row), shell::DownloadsListModel::TASK_ID_ROLE).toLongLong();
}

// Takes the text from the cell's state, so no painted pixels have to be read.
QString statusText(const DownloadCellView* cell) {
    return QString::fromStdString(cell->state().statusText);
}

// A button's or menu entry's text as Qt shows it: "&&" is an "&", a single "&" marks a
// mnemonic and is not shown.
QString shownText(QString text) {
    // The doubled ampersands are parked as a control character before the single ones are dropped.
    // "Clear && Delete File" thus ends as "Clear & Delete File" and "&Copy" as "Copy"; dropping
    // single ones first would lose both characters of the pair.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

} // namespace

// The slots named initTestCase, init and cleanup are called by Qt Test itself: the first once, the
// other two around each test slot. The tests can therefore count on an empty registry and a
// visible downloads tab.
class DownloadsViewControllerTest : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last, after the window. It is one directory for the whole
    // run, not one per test.
    test::TemporaryDirectory home;
    std::unique_ptr<MainTabViewController> window;
    // Not deleted here. init sets it anew together with the window, so it is of use only until
    // cleanup resets that window.
    DownloadsViewController* screen = nullptr;

private slots:
    void initTestCase() {
        test::pointHomeAt(home.path());
        Queue::installMain(std::make_shared<shell::QtMainQueue>());
        AlertPresenter::install(std::make_shared<shell::QtAlertPresenter>());
    }

    void init() {
        // The manager has to be in place before the tab is installed, because installDownloadsTab
        // is handed the shared one by reference.
        DownloadManager::installShared(DownloadManager::make());
        window = std::make_unique<MainTabViewController>();
        screen = shell::installDownloadsTab(*window, *DownloadManager::shared());
        window->setSelectedIndex(MainTabViewController::downloadsTab);
        window->show();
        // Row rectangles, focus and simulated clicks need a window that is laid out and on screen,
        // so no test starts before that.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        // Sheets left open by a test are closed while the window still exists, so none is found by
        // the next test.
        for (auto& dialog : QApplication::topLevelWidgets()) {
            if (qobject_cast<shell::AlertDialog*>(dialog)) {
                dialog->close();
            }
        }
        // The screen is destroyed before the tasks are cancelled, so no row is there to react to
        // the changes below.
        window.reset();
        auto manager = DownloadManager::shared();
        for (const auto& [id, task] : manager->downloadTasks) {
            task->cancel();
            forgetRecord(id);
        }
        manager->downloadTasks.clear();
    }

    // Follows one cell pointer, olderCell, through an insertion above it and a status change. Had
    // the list been rebuilt, the pointer comparisons would fail even with the right texts.
    void storedDownloadAppearsAtTheTopAndRowsAreNeverRebuilt() {
        QCOMPARE(screen->model()->rowCount(), 0);
        const auto older = storeDownload(1, "older.bin", DownloadStatus::paused);
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        DownloadCellView* olderCell = screen->cellAt(0);
        QVERIFY(olderCell);
        QCOMPARE(screen->tableView()->visualRect(screen->model()->index(0)).height(), DownloadCellView::ROW_HEIGHT);
        // The row can be there before its status text is, hence a wait of its own.
        QTRY_COMPARE(statusText(olderCell), QStringLiteral("Paused"));
        QCOMPARE(olderCell->fileName(), QStringLiteral("older.bin"));
        QCOMPARE(olderCell->buttonState(), DownloadCellView::ButtonState::play);

        storeDownload(2, "newer.bin", DownloadStatus::connecting);
        QTRY_COMPARE(screen->model()->rowCount(), 2);
        QCOMPARE(idOfRow(*screen, 0), 2);
        QCOMPARE(idOfRow(*screen, 1), 1);
        // The insertion at row 0 moved the older row from index 0 to index 1, and its cell went
        // with it.
        QCOMPARE(screen->cellAt(1), olderCell);
        QTRY_COMPARE(statusText(screen->cellAt(0)), QStringLiteral("Connecting..."));

        // A change of the download reaches its row by itself; the row stays the same widget.
        older->status.accept(DownloadStatus::fail);
        QTRY_COMPARE(statusText(olderCell), QStringLiteral("Failed"));
        QCOMPARE(screen->cellAt(1), olderCell);

        // A record without a live download is not listed.
        DownloadManager::shared()->downloadTasks.erase(2);
        storeDownload(3, "third.bin", DownloadStatus::paused);
        DownloadManager::shared()->downloadTasks.erase(3);
        // Record 3 is still stored while its task is gone. The count of 1 therefore shows that
        // such records are left out, not just that record 2 was removed.
        forgetRecord(2);
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        QCOMPARE(idOfRow(*screen, 0), 1);
    }

    void deleteKeyRemovesTheSelectedDownloadAndItsRowGoesWithTheRecord() {
        storeDownload(1, "kept.bin", DownloadStatus::paused);
        storeDownload(2, "removed.bin", DownloadStatus::paused);
        QTRY_COMPARE(screen->model()->rowCount(), 2);
        QListView* table = screen->tableView();
        table->setFocus();
        // Row 0 is id 2, since the download stored last is listed at the top.
        table->setCurrentIndex(screen->model()->index(0));
        QTest::keyClick(table, Qt::Key_Delete);
        // Not polled: the key press has to take the task out of the registry before keyClick
        // returns. The row goes later, once the record is gone.
        QVERIFY(!DownloadManager::shared()->downloadTasks.contains(2));
        QVERIFY(DownloadManager::shared()->downloadTasks.contains(1));
        forgetRecord(2); // the cancelled download's record goes
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        QCOMPARE(idOfRow(*screen, 0), 1);
        QCOMPARE(screen->cellAt(0)->fileName(), QStringLiteral("kept.bin"));
    }

    void badgeShowsOnlyWhenAnotherTabIsSelected() {
        auto manager = DownloadManager::shared();
        // init leaves the downloads tab selected, where no badge appears, so another tab is chosen
        // before the first download is added.
        window->setSelectedIndex(MainTabViewController::browserTab);
        QVERIFY(
            manager->addDownload("http://127.0.0.1:9/a.bin", std::nullopt, std::nullopt, false, false, std::nullopt));
        QCOMPARE(window->downloadsBadge(), QString::fromUtf8(MainTabViewController::DOWNLOADS_BADGE));

        window->setSelectedIndex(MainTabViewController::downloadsTab);
        // A null QString equals an empty one in this comparison, so either counts as no badge.
        QCOMPARE(window->downloadsBadge(), QString());
        QVERIFY(
            manager->addDownload("http://127.0.0.1:9/b.bin", std::nullopt, std::nullopt, false, false, std::nullopt));
        QCOMPARE(window->downloadsBadge(), QString());
    }

    void copyUrlFromTheRowSheetAndTheContextMenuReachesTheClipboard() {
        const auto task = storeDownload(1, "file.zip", DownloadStatus::completed);
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        QListView* table = screen->tableView();
        const QRect row = table->visualRect(screen->model()->index(0));
        // visualRect gives viewport coordinates, and an item view receives its mouse events on the
        // viewport, so the click is sent there and not to the table.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());

        shell::AlertDialog* sheet = nullptr;
        // The assignment sits inside the polled expression: the search is repeated until a sheet
        // exists, and the pointer found is kept for the steps below.
        QTRY_VERIFY((sheet = window->findChild<shell::AlertDialog*>()) != nullptr);
        QStringList titles;
        for (auto* button : sheet->actionButtons()) {
            titles << shownText(button->text());
            // A mnemonic found here would mean that an ampersand in the title was left undoubled.
            QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
        }
        QCOMPARE(titles[3], QStringLiteral("Clear & Delete File"));
        QCOMPARE(titles.size(), 5);
        QCOMPARE(titles[1], QStringLiteral("Copy URL"));
        QCOMPARE(titles.last(), QStringLiteral("Cancel"));
        QGuiApplication::clipboard()->clear();
        // The index counts the action buttons from 0, so 1 is the "Copy URL" checked above.
        sheet->choose(1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9/files/file.zip"));

        // The menu copies the same URL as the sheet, so without clearing, the text left by the
        // sheet would satisfy the second check.
        QGuiApplication::clipboard()->clear();
        const auto menu = screen->makeContextMenu(screen->model()->index(0));
        QAction* copy = nullptr;
        QStringList entries;
        for (QAction* action : menu->actions()) {
            entries << shownText(action->text());
            if (action->text() == QStringLiteral("Copy URL")) {
                copy = action;
            }
        }
        QCOMPARE(entries.last(), QStringLiteral("Clear & Delete File"));
        QVERIFY(copy);
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9/files/file.zip"));
    }

    void theRowsButtonIsReachedByKeyboardAndByAClickThatOpensNoSheet() {
        const auto task = storeDownload(1, "paused.bin", DownloadStatus::paused);
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        QListView* table = screen->tableView();
        table->setFocus();
        table->setCurrentIndex(screen->model()->index(0));

        // Space presses the button: a paused download connects, a running one pauses.
        QTest::keyClick(table, Qt::Key_Space);
        QCOMPARE(task->status.value(), DownloadStatus::connecting);
        task->status.accept(DownloadStatus::active);
        // The cell takes up the new status later, so the second key press waits until the pause
        // button is there.
        QTRY_COMPARE(screen->cellAt(0)->buttonState(), DownloadCellView::ButtonState::pause);
        QTest::keyClick(table, Qt::Key_Space);
        QCOMPARE(task->status.value(), DownloadStatus::paused);
        QVERIFY(!window->findChild<shell::AlertDialog*>());

        // A click on the painted button presses it and opens no sheet.
        QTRY_COMPARE(screen->cellAt(0)->buttonState(), DownloadCellView::ButtonState::play);
        // The button is painted, not a child widget that could be clicked directly. Its place is
        // computed by the delegate's own layout(), with an option that takes font and palette from
        // the table.
        QStyleOptionViewItem option;
        option.initFrom(table);
        const QRect row = table->visualRect(screen->model()->index(0));
        const QPoint button = screen->rowDelegate()->layout(option, row).button.center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button);
        QCOMPARE(task->status.value(), DownloadStatus::connecting);
        // An absence cannot be polled for, so the event loop gets 50 ms in which a late sheet
        // could still appear.
        QTest::qWait(50);
        QVERIFY(!window->findChild<shell::AlertDialog*>());

        // Enter opens the row's sheet, as a tap does.
        task->status.accept(DownloadStatus::paused);
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_VERIFY(window->findChild<shell::AlertDialog*>() != nullptr);
    }

    void aLongNameIsElidedInTheMiddleWithTheWholeNameAsToolTip() {
        // 22 characters, then 120 times "x", then 22 more: 164 in all. The long middle is what has
        // to give way, while the start and the ending with its extension stay readable.
        const std::string name = "a-very-long-file-name-" + std::string(120, 'x') + "-that-ends-here.tar.gz";
        storeDownload(1, name, DownloadStatus::paused);
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        QListView* table = screen->tableView();
        QStyleOptionViewItem option;
        option.initFrom(table);
        const QRect row = table->visualRect(screen->model()->index(0));
        const QRect nameRect = screen->rowDelegate()->layout(option, row).fileName;
        const QString shown =
            screen->rowDelegate()->shownFileName(option, QString::fromStdString(name), nameRect.width());
        QVERIFY(shown.startsWith(QStringLiteral("a-very-long")));
        QVERIFY(shown.endsWith(QStringLiteral("ends-here.tar.gz")));
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(shown.contains(QChar(0x2026)));

        // Qt's item view passes a tool tip event on its viewport to the delegate, so sending one
        // at the centre of the name takes the same way as a resting pointer.
        QHelpEvent help(QEvent::ToolTip, nameRect.center(), table->viewport()->mapToGlobal(nameRect.center()));
        QCoreApplication::sendEvent(table->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QString::fromStdString(name));
    }

    void thousandsOfRowsKeepCellsOnlyForTheRowsOnScreen() {
        DownloadSectionModel section;
        // Ids run downwards, so row r holds id 3000 - r and row 1500 holds id 1500, the name
        // checked at the end. The tasks go straight into the model, without registry or store.
        for (std::int64_t id = 3000; id > 0; --id) {
            DownloadTask::Setup setup;
            setup.id = id;
            setup.fileName = "row" + std::to_string(id) + ".bin";
            setup.savePath = DownloadTask::makeSavePath(setup.fileName);
            setup.status = DownloadStatus::completed;
            section.items.push_back(DownloadTask::make(setup));
        }
        screen->model()->apply(section);
        QListView* table = screen->tableView();
        // The added 1 covers a row that is partly visible. With a viewport of 600 and rows of 70,
        // say, that is 8 + 1 = 9, and the limit below is 36 cells for 3000 rows.
        const auto screenful = static_cast<std::size_t>(table->viewport()->height() / DownloadCellView::ROW_HEIGHT + 1);
        table->scrollToBottom();
        QTest::qWait(50);
        // Jumping from the bottom to the middle leaves the cells of the first stops behind; the
        // count checks that they do not pile up.
        table->scrollTo(screen->model()->index(1500));
        QTest::qWait(50);
        QVERIFY2(screen->cellCount() <= 4 * screenful, qPrintable(QString::number(screen->cellCount())));
        QCOMPARE(screen->cellAt(1500)->fileName(), QStringLiteral("row1500.bin"));
        // cleanup looks only at registered tasks, and these were not registered, so the model is
        // emptied here.
        screen->model()->apply(DownloadSectionModel{});
    }
};

QTEST_MAIN(DownloadsViewControllerTest)
#include "DownloadsViewControllerTest.moc"
