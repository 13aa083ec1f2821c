/*
 * Drives the player screen through its own widgets while a fake audio player stands in for real
 * sound. Tests find the controls by object name, click, drag or type on them, and compare labels
 * and icons with the state of the player and of the fake audio below it. These two are checked
 * separately because they can differ, as during a drag. Every test gets a new fixture, window and
 * screen, and the screen has to go before the fixture, whose player it was given.
 */
#include "shell/player/MusicPlayerViewController.h"

#include "shell/app/QtMainQueue.h"
#include "shell/app/Theme.h"
#include "shell/player/WaveformView.h"
#include "tests/shell/player/PlayerFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace vorn;
using vorn::shell::MusicPlayerViewController;

class MusicPlayerViewControllerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PlayerFixture> fixture;
    std::unique_ptr<QWidget> window;
    // A child of the window, yet deleted by hand first in cleanup. Its destructor takes it off the
    // window's list of children, so it is not deleted twice.
    MusicPlayerViewController* screen = nullptr;

    // Never returns null. The check macros of QTest leave a function with a plain return, which
    // does not fit one that returns a value, so an unknown name aborts the whole run instead.
    template <typename T> T* child(const char* name) const {
        auto* found = screen->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no %s", name);
        }
        return found;
    }
    QString labelText(const char* name) const { return child<QLabel>(name)->text(); }
    // The name is read from a dynamic property, as the icon's picture could not be compared this
    // simply.
    QString iconOf(const char* name) const { return child<QToolButton>(name)->property("iconName").toString(); }
    // Refers to the audio player that is current at the time of the call. Ask again after a track
    // change instead of keeping the reference. One must be open.
    test::FakeAudioPlayer& audio() const { return *fixture->audio.current(); }
    // Returns every ticked entry, so comparing with a list of one also proves that no second rate
    // is ticked.
    QStringList rateMenuMarks() const {
        QStringList marks;
        for (QAction* action : child<QToolButton>("rateButton")->menu()->actions()) {
            if (action->isChecked()) {
                marks << action->text();
            }
        }
        return marks;
    }
    // Opens `name` and waits paused at `seconds` (the position the screen shows).
    void openAt(const char* name, double seconds, PlaybackStart start) {
        // Opening starts playback, so a paused start needs its own pause, which comes last, after
        // the seek.
        screen->openFile(fixture->file(name));
        fixture->player.interruptPlayback();
        fixture->player.seek(seconds);
        if (start == PlaybackStart::paused) {
            fixture->player.pause();
        }
    }

private slots:
    void initTestCase() {
        Queue::installMain(std::make_shared<shell::QtMainQueue>());
        shell::Theme::apply(*qApp);
    }

    void init() {
        fixture = std::make_unique<test::PlayerFixture>();
        window = std::make_unique<QWidget>();
        window->resize(800, 700);
        window->show();
        screen = new MusicPlayerViewController(fixture->player, window.get());
    }

    void cleanup() {
        delete screen;
        window.reset();
        fixture.reset();
    }

    void opensOverTheWindowAndIsReusedForTheNextFile() {
        screen->openFile(fixture->file("a.mp3"));
        QVERIFY(screen->isVisible());
        QCOMPARE(screen->windowModality(), Qt::WindowModal);
        QCOMPARE(screen->parentWidget(), window.get());
        QVERIFY(fixture->player.isPlaying().value());
        QCOMPARE(iconOf("playResumeButton"), QStringLiteral("MP.Pause"));
        QCOMPARE(labelText("nowPlayingLabel"), QStringLiteral("a"));
        QCOMPARE(labelText("artistLabel"), QStringLiteral("Unknown Artist"));
        // Still one after the second file as well: the screen is reused and not stacked.
        QCOMPARE(window->findChildren<MusicPlayerViewController*>().size(), 1);

        screen->openFile(fixture->file("b.mp3"));
        QVERIFY(screen->isVisible());
        QCOMPARE(labelText("nowPlayingLabel"), QStringLiteral("b"));
        QCOMPARE(window->findChildren<MusicPlayerViewController*>().size(), 1);

        // The icon names what the next click does, so it is Pause while playing and Play
        // afterwards.
        QTest::mouseClick(child<QToolButton>("playResumeButton"), Qt::LeftButton);
        QVERIFY(!fixture->player.isPlaying().value());
        QCOMPARE(iconOf("playResumeButton"), QStringLiteral("MP.Play"));
    }

    void showsBothTimesFormatted() {
        // The scripts are looked up by file name and have to be set before the file is opened.
        fixture->audio.scripts["a.mp3"] = {.duration = 65.0};
        fixture->audio.scripts["b.mp3"] = {.duration = 3725.0};
        openAt("a.mp3", 3.0, PlaybackStart::paused);
        // 65 s are 1 min 5 s.
        QCOMPARE(labelText("durationTime"), QStringLiteral("01:05"));
        QCOMPARE(labelText("currentTime"), QStringLiteral("00:03"));
        // The slider counts in milliseconds: 65.0 s x 1000.
        QCOMPARE(child<QSlider>("seekSlider")->maximum(), 65000);
        openAt("b.mp3", 3601.0, PlaybackStart::paused);
        // 3725 s are 1 h, 2 min and 5 s, and the position of 3601 s is 1 h and 1 s. The hours
        // appear only here, not on the shorter track above.
        QCOMPARE(labelText("durationTime"), QStringLiteral("01:02:05"));
        QCOMPARE(labelText("currentTime"), QStringLiteral("01:00:01"));
    }

    void theRateMarkFollowsTheRateFromMenuAndSheet() {
        screen->openFile(fixture->file("a.mp3"));
        // Set on the player and not through the screen, so the button and its tick have to follow
        // the player's value.
        fixture->player.setRate(1.25F);
        auto* button = child<QToolButton>("rateButton");
        QCOMPARE(button->text(), QStringLiteral("1.25x"));
        QCOMPARE(rateMenuMarks(), QStringList{QStringLiteral("1.25x")});

        const auto actions = button->menu()->actions();
        QCOMPARE(actions.size(), 5);
        // The last of the five entries is 2.0x. Both the player and the audio player below it have
        // to take the rate over.
        actions.back()->trigger();
        QCOMPARE(fixture->player.rate().value(), 2.0F);
        QCOMPARE(audio().rate(), 2.0F);
        QCOMPARE(rateMenuMarks(), QStringList{QStringLiteral("2.0x")});

        // Emits the signal that a request for the context menu would cause, so no mouse event is
        // needed.
        emit button->customContextMenuRequested(QPoint(2, 2));
        auto* sheet = screen->findChild<QMenu*>(QStringLiteral("rateSheet"));
        QVERIFY(sheet != nullptr);
        QStringList titles;
        for (QAction* action : sheet->actions()) {
            titles << action->text();
        }
        // The empty title is the separator before Cancel.
        QCOMPARE(titles, (QStringList{"0.5x", "1.0x", "1.25x", "1.5x", "2.0x", "", "Cancel"}));
        // The choice is made in the sheet, but the tick in the button's menu has to move as well.
        sheet->actions().front()->trigger();
        sheet->close();
        QCOMPARE(button->text(), QStringLiteral("0.5x"));
        QCOMPARE(audio().rate(), 0.5F);
        QCOMPARE(rateMenuMarks(), QStringList{QStringLiteral("0.5x")});
    }

    void draggingPausesAndReleasingNearTheEndFinishesTheTrack() {
        screen->openFile(fixture->file("a.mp3"));
        auto* slider = child<QSlider>("seekSlider");
        // Has the same effect as pressing the handle. The sound stops, yet the player still counts
        // as playing, so the button keeps its Pause icon during the drag.
        slider->setSliderDown(true);
        QVERIFY(fixture->player.isPlaying().value());
        QVERIFY(!audio().isPlaying());
        QCOMPARE(iconOf("playResumeButton"), QStringLiteral("MP.Pause"));
        // While the handle is held, the label already shows the position under it: 4000 ms reads
        // 00:04.
        slider->setSliderPosition(4000);
        QCOMPARE(labelText("currentTime"), QStringLiteral("00:04"));
        slider->setSliderPosition(9900);
        // 9900 ms lies close enough to the end to finish the track on release, so the next one
        // starts. It plays because the drag began during playback.
        slider->setSliderDown(false);
        QCOMPARE(fixture->currentName(), std::string("b.mp3"));
        QVERIFY(audio().isPlaying());
    }

    void keysOnTheSliderSeekAtOnce() {
        openAt("a.mp3", 1.0, PlaybackStart::playing);
        auto* slider = child<QSlider>("seekSlider");
        slider->setFocus();
        // One key press moves by 5 s, from 1.0 to 6.0, without a drag, so the sound is not held
        // back.
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(audio().currentTime(), 6.0);
        QVERIFY(audio().isPlaying());
        // Home goes to the slider's minimum, the start of the track.
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(audio().currentTime(), 0.0);
    }

    // The column playing is both the state before the click and the one expected after it, since
    // no button here may change it.
    void previousAndNextWalkTheQueue_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<double>("at");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("expectedTime");
        // Together with the row at 3 s below, this places the limit between restarting and going
        // back somewhere from 3 to 6 s.
        QTest::newRow("previous at 6 s restarts") << "b.mp3" << 6.0 << true << "backwardButton"
                                                  << "b.mp3" << 0.0;
        // At 3 s the button would go back, but nothing comes before the first track, so it
        // restarts.
        QTest::newRow("previous on the first restarts") << "a.mp3" << 3.0 << true << "backwardButton"
                                                        << "a.mp3" << 0.0;
        QTest::newRow("previous at 3 s plays the earlier, paused") << "c.mp3" << 3.0 << false << "backwardButton"
                                                                   << "b.mp3" << 0.0;
        // The position stays at 3.0 too: the last track is neither restarted nor ended.
        QTest::newRow("next on the last does nothing") << "c.mp3" << 3.0 << true << "forwardButton"
                                                       << "c.mp3" << 3.0;
        QTest::newRow("next keeps playing") << "a.mp3" << 3.0 << true << "forwardButton"
                                            << "b.mp3" << 0.0;
    }
    void previousAndNextWalkTheQueue() {
        QFETCH(QString, start);
        QFETCH(double, at);
        QFETCH(bool, playing);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        QFETCH(double, expectedTime);
        // The temporary byte arrays live until the end of the whole statement, so the pointers
        // stay valid during the call.
        openAt(start.toUtf8().constData(), at, playing ? PlaybackStart::playing : PlaybackStart::paused);
        QTest::mouseClick(child<QToolButton>(button.toUtf8().constData()), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(fixture->currentName()), expected);
        QCOMPARE(audio().currentTime(), expectedTime);
        // Checks the sound itself and then the state the player reports.
        QCOMPARE(audio().isPlaying(), playing);
        QCOMPARE(fixture->player.isPlaying().value(), playing);
    }

    void repeatAndShuffleShowTheirStateAndShuffleRebuildsTheQueue() {
        screen->openFile(fixture->file("b.mp3"));
        auto* shuffle = child<QToolButton>("shuffleButton");
        auto* repeat = child<QToolButton>("repeatButton");
        // The two tints by which the screen shows whether shuffle and repeat are on.
        const QColor on(0xFF, 0x80, 0x00);
        const QColor off(0x63, 0x63, 0x66);
        QCOMPARE(shuffle->property("tint").value<QColor>(), off);
        QCOMPARE(repeat->property("tint").value<QColor>(), off);
        QTest::mouseClick(shuffle, Qt::LeftButton);
        QCOMPARE(shuffle->property("tint").value<QColor>(), on);
        // Shuffling puts the current track first, at index 0. The order of the rest is random and
        // not checked.
        QCOMPARE(fixture->player.playQueue().front().filename(), std::filesystem::path("b.mp3"));
        QCOMPARE(fixture->player.queueIndex(), std::optional<std::size_t>(0));
        QTest::mouseClick(shuffle, Qt::LeftButton);
        QCOMPARE(shuffle->property("tint").value<QColor>(), off);
        // Switching shuffle off restores the order a, b, c, where the current track b has index 1
        // again.
        QCOMPARE(fixture->player.queueIndex(), std::optional<std::size_t>(1));
        // Repeat changes only the flag and the tint; b stays the current track.
        QTest::mouseClick(repeat, Qt::LeftButton);
        QVERIFY(fixture->player.isRepeat().value());
        QCOMPARE(repeat->property("tint").value<QColor>(), on);
        QCOMPARE(fixture->currentName(), std::string("b.mp3"));
    }

    void theVolumeSliderSetsThePlayersVolume() {
        screen->openFile(fixture->file("a.mp3"));
        auto* volume = child<QSlider>("volumeSlider");
        QCOMPARE(volume->value(), 100);
        // The slider runs in percent, so 40 becomes 0.4 on the player and on the audio player
        // below it.
        volume->setValue(40);
        QCOMPARE(fixture->player.volume().value(), 0.4F);
        QCOMPARE(audio().volume(), 0.4F);
    }

    void escapeDismissesAndResetsThePlayer() {
        screen->openFile(fixture->file("a.mp3"));
        // Rate and repeat are moved off their defaults first, so that the checks after closing can
        // show a reset.
        fixture->player.setRate(1.5F);
        fixture->player.setRepeat(true);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QTest::keyClick(screen, Qt::Key_Escape);
        QVERIFY(!screen->isVisible());
        QVERIFY(!fixture->player.hasPlayer());
        QCOMPARE(fixture->player.rate().value(), 1.0F);
        QVERIFY(!fixture->player.isRepeat().value());
        // The hidden screen follows the reset as well, so it shows the right rate when it is next
        // opened.
        QCOMPARE(child<QToolButton>("rateButton")->text(), QStringLiteral("1.0x"));
        // The screen without a player: the buttons do nothing and nothing breaks.
        QTest::mouseClick(child<QToolButton>("playResumeButton"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>("forwardButton"), Qt::LeftButton);
        QVERIFY(!fixture->player.hasPlayer());
    }

    void tabReachesEveryControlAndSpaceActs() {
        screen->openFile(fixture->file("a.mp3"));
        // Tab moves the focus only within an active window, and focusWidget is null without one.
        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));
        QSet<QString> reached;
        // Twelve steps for the nine controls named below leave room for other stops on the way.
        // The focus is read before each Tab, so the starting control counts too.
        for (int step = 0; step < 12; ++step) {
            if (QWidget* focused = QApplication::focusWidget()) {
                reached.insert(focused->objectName());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (const char* name : {"dismissButton", "seekSlider", "repeatButton", "backwardButton", "playResumeButton",
                                 "forwardButton", "shuffleButton", "rateButton", "volumeSlider"}) {
            QVERIFY2(reached.contains(QString::fromLatin1(name)), name);
        }
        auto* play = child<QToolButton>("playResumeButton");
        // Focus is set directly, because the loop may have stopped at any control.
        play->setFocus();
        QTest::keyClick(play, Qt::Key_Space);
        QVERIFY(!fixture->player.isPlaying().value());
    }

    void activationShowsThePlayersOwnPosition() {
        screen->openFile(fixture->file("a.mp3"));
        // Moves the fake's position without telling the screen, as if time had passed in the
        // background. Only onEnterForeground makes the label and slider read it again.
        audio().advance(7.0);
        screen->onEnterForeground();
        QCOMPARE(labelText("currentTime"), QStringLiteral("00:07"));
        QCOMPARE(child<QSlider>("seekSlider")->value(), 7000);
    }

    void theWaveformFollowsTheLevelsSmoothly() {
        // One loud and one quiet channel. Set before opening, because the audio player takes its
        // script from here.
        fixture->audio.defaultScript.powers = {-5.0F, -30.0F};
        screen->openFile(fixture->file("a.mp3"));
        // Passes the levels on by a direct call instead of waiting for a timer.
        fixture->player.updatePlaybackProgress();
        auto* waveform = screen->findChild<shell::WaveformView*>(QStringLiteral("waveformView"));
        QVERIFY(waveform != nullptr);
        // Both move from where they were towards their targets, 30% of the way every 33 ms; the
        // quiet channel rests at the floor, never flat.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(waveform->amplitude()[1] - 0.05) < 0.005, 3000);
        QVERIFY(waveform->amplitude()[0] > 0.9);
    }
};

QTEST_MAIN(MusicPlayerViewControllerTest)
#include "MusicPlayerViewControllerTest.moc"
