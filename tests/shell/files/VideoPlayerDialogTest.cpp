/*
 * Makes a two-second clip with ffmpeg, opens it in the player dialog and follows it from loading
 * through playing and pausing to closing.
 */
#include "shell/files/VideoPlayerDialog.h"

#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QTest>

#include <cstdlib>

using namespace vorn;

class VideoPlayerDialogTest : public QObject {
    Q_OBJECT

private slots:
    void aMovieLoadsPausedPlaysOnSpaceAndIsReleasedOnClose() {
        test::TemporaryDirectory dir;
        const auto movie = dir.path() / "clip.mp4";
        // The generated picture and tone have no end of their own, so -t 2 sets the length. This
        // needs an ffmpeg with the libx264 encoder.
        QCOMPARE(std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=64x64:rate=10 -f lavfi "
                              "-i sine=frequency=440 -t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
                              movie.string() + "'")
                                 .c_str()),
                 0);
        QPointer<shell::VideoPlayerDialog> dialog =
            new shell::VideoPlayerDialog(QUrl::fromLocalFile(QString::fromStdString(movie.string())), nullptr);
        dialog->show();
        QMediaPlayer* player = dialog->player();
        // Loading goes on in the background and may be slow, hence ten seconds instead of the
        // macro's default five.
        QTRY_VERIFY_WITH_TIMEOUT(player->mediaStatus() == QMediaPlayer::LoadedMedia, 10000);
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PausedState);
        // Counted in milliseconds; the bound of 1500 allows for an encoded length that is not
        // exactly 2000.
        QTRY_VERIFY(player->duration() > 1500);
        QCOMPARE(dialog->positionSlider()->maximum(), static_cast<int>(player->duration()));
        QVERIFY(dialog->timeLabel()->text().endsWith("00:02"));

        QTest::keyClick(dialog, Qt::Key_Space);
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        QTest::keyClick(dialog, Qt::Key_Space);
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PausedState);

        // Escape closes the dialog, which then deletes itself, so the QPointer turns null.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
    }
};

QTEST_MAIN(VideoPlayerDialogTest)
#include "VideoPlayerDialogTest.moc"
