// Takes the picture of the music player's screen while it plays a tone: the screen opens
// over the main window the way the file manager opens it, the tone plays into a silent
// output in real time, and after a few seconds the screen is grabbed.
//
//   MusicPlayerScreenshot <tone file> <output.png>   (run under xvfb-run; HOME a fresh folder)
#include "core/foundation/Settings.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/Theme.h"
#include "shell/player/MusicPlayerSetup.h"
#include "shell/player/MusicPlayerViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>

#include <iostream>

namespace {

void runFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: MusicPlayerScreenshot <tone file> <output.png>\n";
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vorn"));
    vorn::Queue::installMain(std::make_shared<vorn::shell::QtMainQueue>());
    vorn::shell::Theme::apply(application);

    vorn::shell::MusicPlayerSetup player(vorn::Settings::shared(), {.audioSink = "fakesink sync=true"});
    vorn::shell::MainTabViewController window;
    window.resize(1000, 760);
    window.show();
    player.setWindow(window);
    player.openFile(argv[1]);
    player.player().setRate(1.25F);
    runFor(2500);

    auto* screen = player.viewController();
    if (screen == nullptr || !player.player().isPlaying().value()) {
        std::cerr << "the tone did not play\n";
        return 1;
    }
    if (!screen->grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
