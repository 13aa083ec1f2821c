#include "shell/downloads/DownloadsViewController.h"

#include "core/downloads/DownloadEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadTask.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/QtAlertPresenter.h"
#include "shell/app/QtMainQueue.h"
#include "shell/downloads/DownloadCellView.h"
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
    setup.url = "http://127.0.0.1:9/files/" + name;
    setup.fileName = name;
    setup.savePath = DownloadTask::makeSavePath(name);
    setup.status = status;
    setup.contentLength = 1000;
    auto task = DownloadTask::make(setup);
    DownloadManager::shared()->downloadTasks[id] = task;

    DownloadEntry entry;
    entry.id = id;
    entry.url = setup.url;
    entry.filename = name;
    entry.savePath = setup.savePath;
    entry.setStatus(status);
    entry.contentLength = 1000;
    entry.creationToken = "token-" + std::to_string(id);
    DownloadEntryStore().save(entry);
    return task;
}

void forgetRecord(std::int64_t id) {
    (void)DownloadEntryStore().remove(id, "token-" + std::to_string(id));
}

std::int64_t idOfRow(const DownloadsViewController& screen, int row) {
    return screen.model()->data(screen.model()->index(row), shell::DownloadsListModel::TASK_ID_ROLE).toLongLong();
}

} // namespace

class DownloadsViewControllerTest : public QObject {
    Q_OBJECT

private:
    test::TemporaryDirectory home;
    std::unique_ptr<MainTabViewController> window;
    DownloadsViewController* screen = nullptr;

private slots:
    void initTestCase() {
        test::pointHomeAt(home.path());
        Queue::installMain(std::make_shared<shell::QtMainQueue>());
        AlertPresenter::install(std::make_shared<shell::QtAlertPresenter>());
    }

    void init() {
        DownloadManager::installShared(DownloadManager::make());
        window = std::make_unique<MainTabViewController>();
        screen = shell::installDownloadsTab(*window, *DownloadManager::shared());
        window->setSelectedIndex(MainTabViewController::downloadsTab);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        for (auto& dialog : QApplication::topLevelWidgets()) {
            if (qobject_cast<shell::AlertDialog*>(dialog)) {
                dialog->close();
            }
        }
        window.reset();
        auto manager = DownloadManager::shared();
        for (const auto& [id, task] : manager->downloadTasks) {
            task->cancel();
            forgetRecord(id);
        }
        manager->downloadTasks.clear();
    }

    void storedDownloadAppearsAtTheTopAndRowsAreNeverRebuilt() {
        QCOMPARE(screen->model()->rowCount(), 0);
        const auto older = storeDownload(1, "older.bin", DownloadStatus::paused);
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        DownloadCellView* olderCell = screen->cellAt(0);
        QVERIFY(olderCell);
        QCOMPARE(olderCell->height(), DownloadCellView::ROW_HEIGHT);
        QTRY_COMPARE(olderCell->statusLabel()->text(), QStringLiteral("Paused"));
        QCOMPARE(olderCell->fileName()->text(), QStringLiteral("older.bin"));
        QCOMPARE(olderCell->buttonState(), DownloadCellView::ButtonState::play);

        storeDownload(2, "newer.bin", DownloadStatus::connecting);
        QTRY_COMPARE(screen->model()->rowCount(), 2);
        QCOMPARE(idOfRow(*screen, 0), 2);
        QCOMPARE(idOfRow(*screen, 1), 1);
        QCOMPARE(screen->cellAt(1), olderCell);
        QTRY_COMPARE(screen->cellAt(0)->statusLabel()->text(), QStringLiteral("Connecting..."));

        // A change of the download reaches its row by itself; the row stays the same widget.
        older->status.accept(DownloadStatus::fail);
        QTRY_COMPARE(olderCell->statusLabel()->text(), QStringLiteral("Failed"));
        QCOMPARE(screen->cellAt(1), olderCell);

        // A record without a live download is not listed.
        DownloadManager::shared()->downloadTasks.erase(2);
        storeDownload(3, "third.bin", DownloadStatus::paused);
        DownloadManager::shared()->downloadTasks.erase(3);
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
        table->setCurrentIndex(screen->model()->index(0));
        QTest::keyClick(table, Qt::Key_Delete);
        QVERIFY(!DownloadManager::shared()->downloadTasks.contains(2));
        QVERIFY(DownloadManager::shared()->downloadTasks.contains(1));
        forgetRecord(2); // the cancelled download's record goes
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        QCOMPARE(idOfRow(*screen, 0), 1);
        QCOMPARE(screen->cellAt(0)->fileName()->text(), QStringLiteral("kept.bin"));
    }

    void badgeShowsOnlyWhenAnotherTabIsSelected() {
        auto manager = DownloadManager::shared();
        window->setSelectedIndex(MainTabViewController::browserTab);
        QVERIFY(
            manager->addDownload("http://127.0.0.1:9/a.bin", std::nullopt, std::nullopt, false, false, std::nullopt));
        QCOMPARE(window->downloadsBadge(), QString::fromUtf8(MainTabViewController::DOWNLOADS_BADGE));

        window->setSelectedIndex(MainTabViewController::downloadsTab);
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
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());

        shell::AlertDialog* sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<shell::AlertDialog*>()) != nullptr);
        QStringList titles;
        for (auto* button : sheet->actionButtons()) {
            titles << button->text();
        }
        QCOMPARE(titles.size(), 5);
        QCOMPARE(titles[1], QStringLiteral("Copy URL"));
        QCOMPARE(titles.last(), QStringLiteral("Cancel"));
        QGuiApplication::clipboard()->clear();
        sheet->choose(1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9/files/file.zip"));

        QGuiApplication::clipboard()->clear();
        const auto menu = screen->makeContextMenu(screen->model()->index(0));
        QAction* copy = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Copy URL")) {
                copy = action;
            }
        }
        QVERIFY(copy);
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9/files/file.zip"));
    }
};

QTEST_MAIN(DownloadsViewControllerTest)
#include "DownloadsViewControllerTest.moc"
