/*
 * Checks how a file row gets its look: a thumbnail once one is made, an icon until then, and a
 * detail text that depends on the order. Thumbnails are made in the background, so a first request
 * gives a null image and a ready signal later names the key that is done. madeThumbnail hides that
 * wait from the tests. Pictures and text files are real ones in a temporary folder shared by all
 * tests here.
 */
#include "shell/files/FileCellView.h"

#include "core/files/FileListing.h"
#include "shell/files/FileThumbnails.h"

#include "tests/support/TestSupport.h"

#include <QColor>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace vorn;
namespace fs = std::filesystem;

namespace {

void savePicture(const fs::path& path, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    // A failed QVERIFY leaves only this helper; the test is marked as failed, but its remaining
    // lines still run.
    QVERIFY(picture.save(QString::fromStdString(path.string()), "PNG"));
}

// The thumbnail of `file` once made (null when it has none).
QImage madeThumbnail(shell::FileThumbnails& thumbnails, const FileDescriptor& file) {
    // The spy is set up before the request, so a signal that comes at once is not missed.
    QSignalSpy ready(&thumbnails, &shell::FileThumbnails::ready);
    if (auto image = thumbnails.thumbnail(file); !image.isNull()) {
        return image;
    }
    const auto key = shell::FileThumbnails::keyOf(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Signals for other files may arrive too, so all recorded ones are searched for this key
        // before waiting again. At 100 rounds of up to 100 ms, the wait ends after about 10
        // seconds with a null image.
        for (const auto& arguments : ready) {
            if (arguments.at(0).toString() == key) {
                return thumbnails.thumbnail(file);
            }
        }
        ready.wait(100);
    }
    return {};
}

} // namespace

class FileCellViewTest : public QObject {
    Q_OBJECT

private:
    test::TemporaryDirectory folder;

private slots:
    void thumbnailsFitTheBoxAndAnUndecodableImageKeepsItsIcon() {
        shell::FileThumbnails thumbnails(QSize(42, 50), 2);
        shell::FileCellView cells(thumbnails);
        savePicture(folder.path() / "wide.png", QSize(400, 100), Qt::red);
        test::writeFile(folder.path() / "broken.jpg", "not a picture");

        const auto wide = describeFile(folder.path() / "wide.png");
        QCOMPARE(cells.lookOf(wide).canZoom, false); // still being made: the icon meanwhile
        const auto image = madeThumbnail(thumbnails, wide);
        // The box of 42 x 50 at scale 2 is 84 x 100 pixels. A 400 x 100 picture is bound by its
        // width: 84 wide, and 84 / 4 = 21 high, or 42 x 10.5 before scaling.
        QCOMPARE(image.size(), QSize(84, 21));
        QCOMPARE(image.deviceIndependentSize(), QSizeF(42, 10.5));
        const auto look = cells.lookOf(wide);
        QVERIFY(look.canZoom);
        QCOMPARE(look.layout, FileRow::THUMBNAIL_LAYOUT);

        const auto broken = describeFile(folder.path() / "broken.jpg");
        QVERIFY(madeThumbnail(thumbnails, broken).isNull());
        QCOMPARE(cells.lookOf(broken).canZoom, false);
        QCOMPARE(cells.lookOf(broken).row.icon, FileIcon::image);
        QCOMPARE(cells.lookOf(broken).layout, FileRow::ICON_LAYOUT);
    }

    // One path is described twice, before and after its content is replaced. The two descriptions
    // must lead to different thumbnails, so a row showing the new file never gets the red picture.
    void aLateThumbnailNeverLandsOnARowShowingAnotherFile() {
        shell::FileThumbnails thumbnails(QSize(42, 50), 1);
        shell::FileCellView cells(thumbnails);
        const auto path = folder.path() / "photo.png";
        savePicture(path, QSize(40, 40), Qt::red);
        const auto before = describeFile(path);
        QVERIFY(thumbnails.thumbnail(before).isNull());

        // Replaced under the same name before the first thumbnail is shown.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        savePicture(path, QSize(30, 30), Qt::blue);
        const auto after = describeFile(path);
        QVERIFY(madeThumbnail(thumbnails, before).pixelColor(5, 5) == QColor(Qt::red));
        // Either answer is right here, as the new thumbnail may or may not be done; only red would
        // be wrong.
        QVERIFY(thumbnails.thumbnail(after).isNull() ||
                thumbnails.thumbnail(after).pixelColor(5, 5) == QColor(Qt::blue));
        const auto shown = madeThumbnail(thumbnails, after);
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::blue));
        QCOMPARE(cells.lookOf(after).thumbnail.pixelColor(5, 5), QColor(Qt::blue));
    }

    void theDetailFollowsTheOrder() {
        shell::FileThumbnails thumbnails(QSize(42, 50), 1);
        shell::FileCellView cells(thumbnails);
        test::writeFile(folder.path() / "notes.txt", std::string(1500, 'x'));
        const auto notes = describeFile(folder.path() / "notes.txt");
        // 1500 bytes are more than one kilobyte, and the detail rounds them up to 2.
        QCOMPARE(cells.lookOf(notes).row.detail, std::string("2 KB"));
        cells.setOrder(OrderType::byDate);
        QCOMPARE(cells.lookOf(notes).row.detail, FileRow::shortDate(*notes.modified));
        fs::create_directory(folder.path() / "Folder");
        // A folder has no detail, even in the order by date, where a file shows its date.
        QCOMPARE(cells.lookOf(describeFile(folder.path() / "Folder")).row.detail, std::string());
    }
};

QTEST_MAIN(FileCellViewTest)
#include "FileCellViewTest.moc"
