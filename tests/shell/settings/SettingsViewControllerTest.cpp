/*
 * Drives the settings screen by clicks and keys, and checks what reaches the shared settings, the
 * analytics, the callbacks and the sharing service. A test builds its screen with makeScreen() on
 * top of the service that init has started, and cleanup stops that service after the screen is
 * gone. Network changes are played by setting address and calling onPathUpdate, since the monitor
 * given to the service reports nothing. Results that arrive later are awaited with the QTRY
 * macros, which keep the event loop running.
 */
#include "shell/settings/SettingsViewController.h"

#include "core/files/FileShareServer.h"
#include "core/foundation/Paths.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/Theme.h"
#include "shell/settings/QrCodeView.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

using namespace vorn;
using namespace vorn::shell;

namespace {

// Records event names only, without their properties, unlike a check of the sent values would
// need.
class RecordingAnalytics final : public Analytics {
public:
    void track(std::string_view event, const nlohmann::json&) override {
        events << QString::fromUtf8(event.data(), static_cast<int>(event.size()));
    }
    void registerSuperProperties(const nlohmann::json&) override {}
    QStringList events;
};

// Never calls its handler, so the real network of the machine cannot disturb a test; path changes
// come only from the tests and init.
struct NoMonitor final : PathMonitor {
    void start(Handler) override {}
    void cancel() override {}
};

} // namespace

/// The settings screen over real settings and a real sharing service whose server runs
/// on 127.0.0.1 at a port the system picks.
class SettingsViewControllerTest : public QObject {
    Q_OBJECT

    test::TemporaryDirectory home;
    RecordingAnalytics analytics;
    std::shared_ptr<NetworkHelper> sharing;
    // Read by the getWifiAddress callback when it is called, so a test can move the device by
    // assigning a new value and then sending a path update. init does not set it back.
    std::string address = "127.0.0.1";
    int restarts = 0;
    // Like restarts, this is not cleared by init and grows over the whole run. A test that
    // compares the full list or count depends on what the tests before it did.
    QList<bool> inhibits;

    // Needs init to have run, because it dereferences sharing. The callbacks capture the test
    // object, which outlives the screen.
    std::unique_ptr<SettingsViewController> makeScreen() {
        return std::make_unique<SettingsViewController>(
            SettingsScreenDependencies{.settings = Settings::shared(),
                                       .analytics = analytics,
                                       .sharing = *sharing,
                                       .restartActiveDownloads = [this] { ++restarts; },
                                       .setSharingInhibitsIdle = [this](bool on) { inhibits << on; },
                                       .clearHistoryAndCache = {},
                                       .documents = [] { return Paths::documents(); }});
    }

private slots:
    void initTestCase() {
        // Comes first, so that the paths used later by init and the tests lie in the temporary
        // home and not in that of the user.
        test::pointHomeAt(home.path());
        Queue::installMain(std::make_shared<QtMainQueue>());
        Theme::apply(*qApp);
    }

    void init() {
        // The sharing service reads the shared store, so the screen writes that one.
        std::filesystem::remove(Paths::settingsFile());
        // Reloading after the file is removed drops values the previous test left in memory;
        // removing the file alone would not do that.
        Settings::reloadShared();
        // Written before the service is created and started, so a test begins with sharing off.
        Settings::shared().set(SettingsKey::enableFileServer, false);
        analytics.events.clear();
        NetworkHelper::Dependencies dependencies = NetworkHelper::Dependencies::system();
        dependencies.makeServer = [](const std::filesystem::path& folder) {
            auto made = std::make_unique<FileShareServer>(folder);
            made->setPorts({0});
            return made;
        };
        dependencies.makeMonitor = [] { return std::make_unique<NoMonitor>(); };
        dependencies.getWifiAddress = [this] { return std::optional<std::string>(address); };
        sharing = NetworkHelper::make(std::move(dependencies));
        sharing->start();
        // Stands in for the first report of a monitor: without it the service would not have been
        // told that a network is there.
        sharing->onPathUpdate(NetworkPathStatus{.satisfied = true});
    }

    void cleanup() {
        // Stops the service before the last reference held here is released. The screen of the
        // test was a local and is already destroyed.
        sharing->terminate();
        sharing.reset();
    }

    void sharingOnShowsTheQrRowAndItsCardFollowsTheAddress() {
        auto screen = makeScreen();
        screen->show();
        QVERIFY(!screen->qrRow()->isEnabled());

        // click() acts like a user and fires the clicked signal, whereas setChecked() only changes
        // the state.
        screen->switchFor(SettingsSwitch::shareFiles)->click();
        QVERIFY(Settings::shared().boolean(SettingsKey::enableFileServer));
        QCOMPARE(analytics.events, QStringList{QStringLiteral("Share Enabled")});
        QCOMPARE(inhibits, QList<bool>{true});
        QTRY_VERIFY(screen->qrRow()->isEnabled());
        QVERIFY(screen->sharingFooter()->isHidden());

        QTest::keyClick(screen->qrRow(), Qt::Key_Return);
        QTRY_VERIFY(screen->qrCard());
        const auto* view = screen->qrCard()->findChild<QrCodeView*>();
        QVERIFY(view);
        QCOMPARE(view->string(), QString::fromStdString("http://" + sharing->sharedAddress()));
        QVERIFY(analytics.events.contains(QStringLiteral("Share QR Shown")));

        // The address moves: a new code for the new address.
        address = "127.0.0.2";
        // The status is the same as in init; what differs is the address that the callback now
        // returns. Only the start of the text is compared, because the port after the colon is
        // picked by the system.
        sharing->onPathUpdate(NetworkPathStatus{.satisfied = true});
        QTRY_VERIFY(screen->qrCard() && screen->qrCard()->findChild<QrCodeView*>()->string().startsWith(
                                            QStringLiteral("http://127.0.0.2:")));

        // Sharing leaves the reachable state: the card closes, the row is disabled.
        screen->switchFor(SettingsSwitch::shareFiles)->click();
        QTRY_VERIFY(!screen->qrCard());
        QTRY_VERIFY(!screen->qrRow()->isEnabled());
        QCOMPARE(analytics.events.last(), QStringLiteral("Share Disabled"));
    }

    void withoutANetworkTheFooterAsksForWifi() {
        // The callback then returns an optional that holds an empty string, not an empty optional.
        address.clear();
        sharing->onPathUpdate(NetworkPathStatus{.satisfied = false});
        auto screen = makeScreen();
        screen->switchFor(SettingsSwitch::shareFiles)->click();
        QTRY_COMPARE(screen->sharingFooter()->text(),
                     QStringLiteral("Please connect this device to a wifi network to start file sharing."));
        QVERIFY(!screen->qrRow()->isEnabled());
        screen->showShareQrCode(); // not reachable: nothing
        // Gives a card that was queued by mistake time to appear, so that its absence means
        // something.
        QTest::qWait(20);
        QVERIFY(!screen->qrCard());
        // Put back for the tests that follow, which share this field.
        address = "127.0.0.1";
    }

    void switchesWriteOnClickOnly() {
        auto screen = makeScreen();
        screen->switchFor(SettingsSwitch::downloadOverWifi)->click();
        QVERIFY(Settings::shared().boolean(SettingsKey::downloadOverWifi));
        QCOMPARE(restarts, 1);
        // A change made by the program is no user act: nothing is written or sent.
        screen->switchFor(SettingsSwitch::blockAds)->setChecked(false);
        // Passes when the value is true or was never stored; only a stored false, written by
        // setChecked above, would fail.
        QVERIFY(Settings::shared().boolean(SettingsKey::blockAds) ||
                !Settings::shared().hasValue(SettingsKey::blockAds));
        QCOMPARE(analytics.events, QStringList{QStringLiteral("Over Wifi Enabled")});
    }

    void aFolderOutsideDocumentsIsRefusedWithAnAlert() {
        auto screen = makeScreen();
        std::filesystem::create_directories(Paths::documents() / "Music");
        screen->saveDownloadFolder(Paths::documents() / "Music");
        QCOMPARE(screen->folderRow()->detailText(), QStringLiteral("Music"));
        // The home folder contains the documents folder and so lies outside it. The refusal must
        // leave both the stored value and the row at Music.
        screen->saveDownloadFolder(home.path());
        QTRY_VERIFY(screen->findChild<AlertDialog*>());
        QCOMPARE(screen->findChild<AlertDialog*>()->titleText(), QStringLiteral("Error"));
        QCOMPARE(Settings::shared().stringList(SettingsKey::downloadFolder), std::vector<std::string>{"Music"});
        QCOMPARE(screen->folderRow()->detailText(), QStringLiteral("Music"));
    }

    void tabReachesEveryControl() {
        auto screen = makeScreen();
        screen->resize(500, 900);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        QSet<QWidget*> reached;
        QWidget* start = screen->searchEngineCell()->comboBox();
        start->setFocus();
        QWidget* current = start;
        // Follows the focus chain directly instead of sending Tab keys, skipping widgets that take
        // no focus. The chain is a ring, so the walk ends when it is back at the start; 40 steps
        // is the upper limit. The chain does not depend on the enabled state, so the QR row is
        // found although sharing is off.
        for (int step = 0; step < 40; ++step) {
            reached.insert(current);
            current = current->nextInFocusChain();
            while (current && current->focusPolicy() == Qt::NoFocus) {
                current = current->nextInFocusChain();
            }
            if (!current || current == start) {
                break;
            }
        }
        for (QWidget* control : std::initializer_list<QWidget*>{
                 screen->partsCell()->comboBox(), screen->switchFor(SettingsSwitch::blockPopups),
                 screen->switchFor(SettingsSwitch::blockAds), screen->switchFor(SettingsSwitch::shareFiles),
                 screen->switchFor(SettingsSwitch::downloadOverWifi), screen->clearRow(), screen->folderRow(),
                 screen->qrRow()}) {
            QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
        }
    }
};

QTEST_MAIN(SettingsViewControllerTest)
#include "SettingsViewControllerTest.moc"
