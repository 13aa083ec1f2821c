// Takes pictures of the file manager's viewers: a PDF, a text file and a file without a
// preview in the preview dialog, a movie in the video player, and the progress overlay
// over a window with a status text.
//
//   FileViewersScreenshot <output folder>   (run under xvfb-run; needs ffmpeg)
#include "core/services/ProgressOverlay.h"
#include "shell/app/ProgressOverlayStyle.h"
#include "shell/app/QtProgressOverlay.h"
#include "shell/app/Theme.h"
#include "shell/files/FilePreviewDialog.h"
#include "shell/files/VideoPlayerDialog.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdlib>
#include <iostream>

namespace {

using namespace vorn;

// Keeps the interface alive for at least the given time. processEvents returns as soon as nothing
// is pending, so the short sleep stops the loop from spinning; the last round can run slightly
// over.
void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Window 0 stands for the whole screen, so the picture holds whatever is on top at that moment,
// separate windows included. The wait comes first to let the windows be mapped and painted.
void grabScreen(const std::filesystem::path& file) {
    settle(800);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file.string()));
    std::cout << file.string() << "\n";
}

// Raising matters because grabScreen copies what is on top. Not for use with the progress overlay,
// which a raised window would cover.
void grab(QWidget& widget, const std::filesystem::path& file) {
    widget.show();
    widget.raise();
    widget.activateWindow();
    grabScreen(file);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: FileViewersScreenshot <output folder>\n";
        return 2;
    }
    QApplication application(argc, argv);
    shell::Theme::apply(application);
    const std::filesystem::path output = argv[1];
    test::TemporaryDirectory dir;
    {
        // The block ends the painter first and the writer after it, in reverse order of
        // declaration. Only then is the PDF complete on disk, and the preview below reads it.
        QPdfWriter writer(QString::fromStdString((dir.path() / "report.pdf").string()));
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        // Coordinates are in the writer's dots, 1200 to the inch by default: 400 and 800 put the
        // text a third of an inch across and its baseline two thirds of an inch down.
        painter.drawText(400, 800, QStringLiteral("Quarterly report & notes"));
        writer.newPage();
        painter.drawText(400, 800, QStringLiteral("Page two"));
    }
    // The two escaped bytes are the UTF-8 form of é. The space after them ends the escape; a hex
    // digit there would be read as part of it.
    test::writeFile(dir.path() / "notes & ideas.txt", "Buy milk & eggs\ncaf\xc3\xa9 at 9:00\n\tindented line\n");
    test::writeFile(dir.path() / "firmware.bin", std::string(123456, '\0'));
    const auto movie = dir.path() / "clip.mp4";
    // Both test sources run without end, so -t 3 sets the length: 30 frames at 10 a second, with a
    // tone beside them.
    std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=10 -f lavfi -i "
                 "sine=frequency=440 -t 3 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
                 movie.string() + "'")
                    .c_str());

    // Each dialog is closed before the next opens, so no picture shows an earlier one, and it is
    // not touched after close().
    for (const auto& [name, picture] :
         {std::pair{"report.pdf", "preview-pdf.png"}, std::pair{"notes & ideas.txt", "preview-text.png"},
          std::pair{"firmware.bin", "preview-none.png"}}) {
        auto* dialog = new shell::FilePreviewDialog(dir.path() / name, nullptr);
        dialog->resize(640, 480);
        grab(*dialog, output / picture);
        dialog->close();
    }
    auto* video = new shell::VideoPlayerDialog(QUrl::fromLocalFile(QString::fromStdString(movie.string())), nullptr);
    video->resize(640, 420);
    grab(*video, output / "video-player.png");
    video->close();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Documents"));
    window.resize(640, 420);
    window.show();
    settle(300);
    // Set before the overlay is constructed, so that the style is already the default when it is
    // built.
    shell::setDefaultProgressOverlayStyle(shell::ProgressOverlayStyle::dark);
    auto overlay = std::make_shared<shell::QtProgressOverlay>();
    ProgressOverlay::install(overlay);
    {
        // Without a window manager a raised window would cover its dialog: only the overlay is raised.
        ProgressOverlayHold hold("2/3");
        // The hold is a named variable and still in scope here, so the overlay and its text stay
        // up while the screen settles and is copied.
        grabScreen(output / "progress-overlay.png");
    }
    // Gives up the installed reference while the application still exists; a widget must not
    // outlive its QApplication.
    ProgressOverlay::install(nullptr);
    return 0;
}
