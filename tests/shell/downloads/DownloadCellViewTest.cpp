/*
 * Checks how a download row follows its task and words its state. Tasks are built in memory and
 * changed through their observable values, and the row is read back through its state, button and
 * progress bar. Such changes may reach the row only once the event loop runs, so those tests poll,
 * whereas updateTexts is called directly and its text compared at once. The Wi-Fi tests alter
 * process-wide state and reset it at their end.
 */
#include "shell/downloads/DownloadCellView.h"

#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadTask.h"
#include "core/foundation/Settings.h"
#include "core/net/NetworkPath.h"
#include "shell/app/QtMainQueue.h"

#include "tests/support/TestSupport.h"

#include <QTest>

#include <memory>

using namespace vorn;
using vorn::shell::DownloadCellView;

namespace {

// The id goes into both URL and file name, so a row's name tells which task it shows: id 2 gives
// "part2.bin".
std::shared_ptr<DownloadTask> makeTask(std::int64_t id, DownloadStatus status) {
    DownloadTask::Setup setup;
    setup.id = id;
    setup.url = "http://127.0.0.1:9/part" + std::to_string(id) + ".bin";
    setup.fileName = "part" + std::to_string(id) + ".bin";
    setup.savePath = DownloadTask::makeSavePath(setup.fileName);
    setup.status = status;
    setup.contentLength = 4'000'000;
    return DownloadTask::make(setup);
}

QString statusText(const DownloadCellView& cell) {
    return QString::fromStdString(cell.state().statusText);
}

QString progressText(const DownloadCellView& cell) {
    return QString::fromStdString(cell.state().progressText);
}

} // namespace

class DownloadCellViewTest : public QObject {
    Q_OBJECT

private:
    test::TemporaryDirectory home;

private slots:
    void initTestCase() {
        // Comes before any task is made, since makeTask asks for a save path and that should lie
        // in the temporary home.
        test::pointHomeAt(home.path());
        Queue::installMain(std::make_shared<shell::QtMainQueue>());
    }

    void aReusedRowShowsItsNewTaskAtOnceAndNoLongerFollowsTheOldOne() {
        DownloadCellView cell;
        const auto first = makeTask(1, DownloadStatus::active);
        // Four segments here against one in the second task, so leftovers of the old row would
        // show in the number as well as in the values.
        first->progress.accept({0.5F, 0.5F, 0.5F, 0.5F});
        cell.configure(first);
        QTRY_COMPARE(cell.progressBar().progress().size(), std::size_t{4});

        const auto second = makeTask(2, DownloadStatus::paused);
        second->progress.accept({0.25F});
        cell.configure(second);
        QTRY_COMPARE(cell.progressBar().progress(), std::vector<float>{0.25F});
        // Drawn at once, not moving over from the segments of the task before.
        QCOMPARE(cell.progressBar().shownProgress(), std::vector<float>{0.25F});
        QTRY_COMPARE(statusText(cell), QStringLiteral("Paused"));
        QCOMPARE(cell.fileName(), QStringLiteral("part2.bin"));

        // Values of the old task, then one of the new: once the new one shows, the old
        // ones would have shown before it.
        first->fileName.accept("renamed.bin");
        first->status.accept(DownloadStatus::completed);
        second->status.accept(DownloadStatus::fail);
        QTRY_COMPARE(statusText(cell), QStringLiteral("Failed"));
        QCOMPARE(cell.fileName(), QStringLiteral("part2.bin"));
    }

    void theButtonPausesAnActiveTaskAndIsGoneWhileConnecting() {
        DownloadCellView cell;
        const auto task = makeTask(3, DownloadStatus::active);
        cell.configure(task);
        QTRY_COMPARE(cell.buttonState(), DownloadCellView::ButtonState::pause);
        cell.toggleDownload();
        // The task's status changes within the call, so it is compared directly; the button
        // follows later and is waited for.
        QCOMPARE(task->status.value(), DownloadStatus::paused);
        QTRY_COMPARE(cell.buttonState(), DownloadCellView::ButtonState::play);

        task->status.accept(DownloadStatus::connecting);
        QTRY_COMPARE(cell.buttonState(), DownloadCellView::ButtonState::none);
        cell.toggleDownload(); // a press that cannot happen does nothing
        QCOMPARE(task->status.value(), DownloadStatus::connecting);
    }

    void speedLineWaitsForWifiOnlyWhenTheSettingAsksAndThereIsNone() {
        bool hasWifi = false;
        // The check holds a reference to the local `hasWifi`, so it must be replaced before this
        // function ends; the empty function at the end does that.
        DownloadCellView::setWifiAddressCheck([&] { return hasWifi; });
        Settings::shared().set(SettingsKey::downloadOverWifi, true);
        DownloadCellView cell;
        // The same numbers are passed both times, so only the check's answer can change the text.
        // One part with 1,000,000 of 4,000,000 bytes reads "1 MB of 4 MB", and the 12 comes back
        // as the parts text.
        cell.updateTexts(DownloadStatus::active, 4'000'000, 0, 12, 0, {1'000'000});
        QCOMPARE(progressText(cell), QStringLiteral("Waiting for Wi-Fi"));
        hasWifi = true;
        cell.updateTexts(DownloadStatus::active, 4'000'000, 0, 12, 0, {1'000'000});
        QCOMPARE(progressText(cell), QStringLiteral("0/s (1 MB of 4 MB)"));
        QVERIFY(!cell.state().activeDetailsHidden);
        QCOMPARE(cell.state().partsText, std::string("12"));
        Settings::shared().set(SettingsKey::downloadOverWifi, false);
        DownloadCellView::setWifiAddressCheck({});
    }

    void byDefaultTheRowAsksTheTransfersWifiOnlyGate() {
        Settings::shared().set(SettingsKey::downloadOverWifi, true);
        DownloadCellView cell;
        // No check of the test's own is installed here, so the answer comes from the network path,
        // whose override stands in for the machine's real connection.
        net::NetworkPath::setUnmeteredOverride(false);
        cell.updateTexts(DownloadStatus::active, 4'000'000, 0, 12, 0, {1'000'000});
        QCOMPARE(progressText(cell), QStringLiteral("Waiting for Wi-Fi"));
        // A wired link lets Wi-Fi-only transfers run, so the row must not say they wait.
        net::NetworkPath::setUnmeteredOverride(true);
        cell.updateTexts(DownloadStatus::active, 4'000'000, 0, 12, 0, {1'000'000});
        QCOMPARE(progressText(cell), QStringLiteral("0/s (1 MB of 4 MB)"));
        // Removes the override, which is static and would otherwise outlast this test.
        net::NetworkPath::setUnmeteredOverride(std::nullopt);
        Settings::shared().set(SettingsKey::downloadOverWifi, false);
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(DownloadCellViewTest)
#include "DownloadCellViewTest.moc"
