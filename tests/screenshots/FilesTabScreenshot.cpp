// Takes the picture of the files tab: fills the Documents folder of its HOME with folders,
// an image and a movie (both shown as thumbnails), a PDF, an archive and audio, orders
// the list by date, and grabs the window once the thumbnails are made.
//
//   FilesTabScreenshot <output.png> [<chooser.png>]   (offscreen or under xvfb-run; HOME should be
//   a fresh folder). With a second name it also takes the folder chooser, opened over a
//   subfolder in multiple selection.
#include "core/files/DocumentsScreenModel.h"
#include "core/files/FileOrder.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/NavigationController.h"
#include "shell/app/QtAlertPresenter.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/Theme.h"
#include "shell/files/DocumentsViewController.h"
#include "shell/files/FileListModel.h"
#include "shell/files/FileThumbnails.h"
#include "shell/files/FilesTab.h"
#include "shell/files/FolderChooser.h"
#include "tests/screenshots/ScreenshotSupport.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTableView>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using namespace vorn;
namespace fs = std::filesystem;

using screenshot::waitFor;

// Only the name and size matter for most rows, so the content is one repeated character. The
// stream is a temporary and closes at the end of the statement: on return the file has its full
// size.
void write(const fs::path& path, std::size_t bytes, char fill = 'x') {
    std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
}

// Sets the item's date `minutesAgo` before now, so that the order by date is the story told here.
void age(const fs::path& path, int minutesAgo) {
    // Uses the file system's own clock, because last_write_time takes its time points and no
    // conversion is needed.
    const auto when = fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo);
    // With an error code the call does not throw: an item whose date cannot be set just keeps the
    // date it has.
    std::error_code ignored;
    fs::last_write_time(path, when, ignored);
}

// Makes all the files first and dates them last, since writing to a file sets its date to now.
void fill(const fs::path& documents) {
    fs::create_directories(documents / "Music");
    fs::create_directories(documents / "Trip to the coast");
    fs::create_directories(documents / "Work & Taxes");

    QImage photo(640, 480, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(0x2b, 0x6c, 0xc4));
    sky.setColorAt(1, QColor(0xf6, 0xb2, 0x6b));
    // A new QImage has undefined pixels; the sky covers the whole canvas before anything else is
    // drawn on it.
    painter.fillRect(photo.rect(), sky);
    painter.setBrush(QColor(0xff, 0xe0, 0x8a));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(430, 300), 70, 70);
    painter.setBrush(QColor(0x1d, 0x3b, 0x53));
    // Drawn after the sun so that it hides the sun's lower edge: the circle reaches down to 300 +
    // 70 = 370, the sea starts at 340, and the last 30 pixels disappear.
    painter.drawRect(0, 340, 640, 140);
    // The painter has to let go of the image before it is saved.
    painter.end();
    photo.save(QString::fromStdString((documents / "Sunset at the pier.jpg").string()), "JPG");

    const auto movie = documents / "Harbour timelapse.mp4";
    const auto command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x360:duration=2:rate=10 "
                         "-pix_fmt yuv420p '" +
                         movie.string() + "'";
    // When ffmpeg is absent or fails, filler keeps the movie's row in the list. It cannot be
    // decoded, so the wait for two thumbnails then runs out and the picture is taken without that
    // one.
    if (std::system(command.c_str()) != 0) {
        write(movie, 4'200'000);
    }
    write(documents / "Boarding pass.pdf", 182'000);
    write(documents / "Holiday photos.zip", 48'600'000);
    write(documents / "Podcast episode 12.mp3", 23'400'000);
    write(documents / "Podcast episode 9.mp3", 21'100'000);
    write(documents / "notes.txt", 1'800);

    int minutes = 0;
    for (const char* name : {"Sunset at the pier.jpg", "Harbour timelapse.mp4", "Boarding pass.pdf",
                             "Podcast episode 12.mp3", "Holiday photos.zip", "Podcast episode 9.mp3", "notes.txt"}) {
        // The sum grows before each call, so the ages are 37, 74, 111 and so on up to 7 × 37 = 259
        // minutes: the array runs from newest to oldest.
        age(documents / name, minutes += 37);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: FilesTabScreenshot <output.png> [<chooser.png>]\n";
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vorn"));
    Queue::installMain(std::make_shared<shell::QtMainQueue>());
    shell::Theme::apply(application);
    AlertPresenter::install(std::make_shared<shell::QtAlertPresenter>());

    // The files and both order settings are in place before the tab is installed, so its first
    // listing already has them.
    fill(Paths::documents());
    Settings::shared().set(SettingsKey::fileOrdering, static_cast<std::int64_t>(OrderType::byDate));
    Settings::shared().set(SettingsKey::fileSorting, false);

    shell::MainTabViewController window;
    auto* navigation = shell::installFilesTab(window);
    window.setSelectedIndex(shell::MainTabViewController::filesTab);
    window.resize(900, 780);
    window.show();

    // Relies on the documents screen being on top right after installation; the cast gives null
    // for any other type, and the check below uses the result directly.
    auto* screen = qobject_cast<shell::DocumentsViewController*>(navigation->topScreen());
    // Painting asks for the thumbnails; the picture is taken once both are made.
    const auto made = [&] {
        // The grab is made for its painting and the image is dropped. Repeating it on each check
        // lets thumbnails be asked for while the wait goes on.
        window.grab();
        int shown = 0;
        for (const auto& row : screen->listModel()->rows()) {
            const auto name = row.name;
            if ((name.ends_with(".jpg") || name.ends_with(".mp4")) && !screen->thumbnails()->thumbnail(row).isNull()) {
                ++shown;
            }
        }
        // Two is the full number: fill makes one .jpg and one .mp4, and no other row is counted.
        return shown == 2;
    };
    // Running out of time is reported but does not end the run; the picture is still taken with
    // what there is.
    if (!waitFor(made, 20)) {
        std::cerr << "the thumbnails were not made\n";
    }
    waitFor([] { return false; }, 1);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "could not write " << argv[1] << "\n";
        return 1;
    }
    if (argc == 3) {
        // The folder is opened while still empty, and its contents are made afterwards, which is
        // why the reload below is needed.
        auto* folder = shell::DocumentsViewController::navigateToFolder(*navigation, Paths::documents() / "Music");
        for (const char* name : {"Album one", "Album two"}) {
            fs::create_directories(Paths::documents() / "Music" / name);
        }
        write(Paths::documents() / "Music" / "Single.mp3", 5'300'000);
        // Comes before the selection, so that the rows to select exist.
        folder->model().reload();
        folder->startSelectingMultiple();
        // Rows count from zero, so this asks for the third; the two albums and Single.mp3 make
        // three items.
        folder->tableView()->selectRow(2);
        // Returns while the chooser is still open, which lets both windows be grabbed after a
        // second of painting.
        auto* chooser = shell::presentFolderChooser(folder, QStringLiteral("Move here"), folder->folderPath(), {});
        waitFor([] { return false; }, 1);
        // The second picture's name comes from the first: files.png gives files-selecting.png. The
        // first name must contain a lower-case .png, or both would go to the same file.
        window.grab().save(QString::fromLocal8Bit(argv[1]).replace(".png", "-selecting.png"), "PNG");
        // The chooser is grabbed on its own, because grabbing a window renders only that widget
        // and its children.
        if (!chooser->grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            std::cerr << "could not write " << argv[2] << "\n";
            return 1;
        }
    }
    // Drops the installed presenter while the QApplication it works with still exists.
    AlertPresenter::install(nullptr);
    return 0;
}
