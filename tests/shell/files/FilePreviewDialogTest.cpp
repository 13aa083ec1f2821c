/*
 * Writes sample files into a temporary folder, opens a preview dialog on each and checks which
 * kind of view was chosen and what it holds. One test walks a table of names and expected kinds,
 * the other checks the size limit for text. The encrypted sample is made with the qpdf command,
 * which must be installed.
 */
#include "shell/files/FilePreviewDialog.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <cstdlib>

using namespace vorn;

namespace {

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The painter is declared after the writer and so is destroyed first, which ends the document
// before the writer goes. A writer starts with one page, so newPage is called only between pages:
// three pages need two calls.
void writePdf(const std::filesystem::path& path, int pages) {
    QPdfWriter writer(qtPath(path));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.drawText(100, 100, QString("page %1").arg(page + 1));
    }
}

} // namespace

class FilePreviewDialogTest : public QObject {
    Q_OBJECT

private slots:
    void eachKindShowsItsViewAndAnythingElseSaysNoPreview() {
        test::TemporaryDirectory dir;
        writePdf(dir.path() / "paper.pdf", 3);
        const auto encrypted = dir.path() / "locked.pdf";
        // A PDF that needs a password to open has to end up as "No preview". The exit code is
        // checked here, so a failed qpdf run stops the test before the table is reached.
        QCOMPARE(std::system(("qpdf --encrypt user owner 256 -- '" + (dir.path() / "paper.pdf").string() + "' '" +
                              encrypted.string() + "'")
                                 .c_str()),
                 0);
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(qtPath(dir.path() / "photo.png")));
        test::writeFile(dir.path() / "broken.png", "not a png");
        test::writeFile(dir.path() / "notes.txt", "caf\xc3\xa9 & friends\n");
        // The length is given because a string built from the bare literal would end at its first
        // byte, a zero.
        test::writeFile(dir.path() / "blob.bin", std::string("\0\1\2", 3));

        struct Case {
            const char* name;
            PreviewKind kind;
        };
        // locked.pdf and broken.png carry the extension of a supported kind but cannot be shown,
        // so the expected kind follows from loading the content and not from the name alone.
        const Case cases[] = {
            {"paper.pdf", PreviewKind::pdf},   {"locked.pdf", PreviewKind::none}, {"photo.png", PreviewKind::image},
            {"broken.png", PreviewKind::none}, {"notes.txt", PreviewKind::text},  {"blob.bin", PreviewKind::none},
        };
        for (const auto& c : cases) {
            // The dialog deletes itself after close. The QPointer turns null when that happens,
            // and the wait at the end of the loop relies on it.
            QPointer<shell::FilePreviewDialog> dialog = new shell::FilePreviewDialog(dir.path() / c.name, nullptr);
            QCOMPARE(dialog->shownKind(), c.kind);
            QCOMPARE(dialog->windowTitle(), QString(c.name));
            switch (c.kind) {
            case PreviewKind::pdf:
                QCOMPARE(dialog->pdfDocument()->pageCount(), 3);
                QCOMPARE(dialog->pdfView()->pageMode(), QPdfView::PageMode::MultiPage);
                QCOMPARE(dialog->pdfView()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
                break;
            case PreviewKind::image:
                QCOMPARE(dialog->imageLabel()->pixmap().size(), QSize(40, 20));
                break;
            case PreviewKind::text:
                QCOMPARE(dialog->textView()->toPlainText(), QString::fromUtf8("caf\xc3\xa9 & friends\n"));
                QVERIFY(dialog->textView()->isReadOnly());
                break;
            case PreviewKind::none:
                QCOMPARE(dialog->noPreviewLabel()->text(), QString("No preview"));
                break;
            }
            dialog->close();
            QTRY_VERIFY(dialog.isNull());
        }
    }

    void aHugeTextFileShowsItsFirstFourMebibytes() {
        test::TemporaryDirectory dir;
        // 5 << 20 is 5242880 bytes, one mebibyte more than the 4 << 20 (4194304) shown. Each x is
        // one byte and one QChar, so the two sizes can be compared directly.
        test::writeFile(dir.path() / "big.log", std::string((5 << 20), 'x'));
        shell::FilePreviewDialog dialog(dir.path() / "big.log", nullptr);
        // This dialog lives on the stack, so it must not delete itself when it is closed.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(dialog.shownKind(), PreviewKind::text);
        QCOMPARE(dialog.textView()->toPlainText().size(), 4 << 20);
    }
};

QTEST_MAIN(FilePreviewDialogTest)
#include "FilePreviewDialogTest.moc"
