/*
 * Checks the QR code image by reading it back with the external zbarimg tool, then checks the card
 * that shows it. The first test compares the decoded text with the input, and the second looks at
 * label sizes and at header pixels after a resize.
 */
#include "shell/settings/QrCodeView.h"

#include "shell/app/Theme.h"
#include "shell/settings/QrCodeImage.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

using namespace vorn;
using namespace vorn::shell;

class QrCodeViewTest : public QObject {
    Q_OBJECT

    /// What zbarimg reads from `image` written as PNG.
    static QString decode(const QImage& image, const QString& folder) {
        // Reuses one file name, so a later call overwrites the earlier picture in the same folder.
        const QString file = folder + QStringLiteral("/code.png");
        if (!image.save(file, "PNG")) {
            return {};
        }
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
        // Waits at most ten seconds. If the tool is not installed or reads nothing, the output is
        // empty and the comparison with the address fails.
        zbar.waitForFinished(10000);
        // The tool ends its output with a newline, which trimmed() removes before the comparison.
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    void theImageReadsBackAsTheAddress() {
        test::TemporaryDirectory folder;
        for (const QString& text : {QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("http://10.0.0.5")}) {
            const QImage image = makeQrCodeImage(text);
            QVERIFY(!image.isNull());
            QCOMPARE(image.width(), image.height());
            QCOMPARE(image.width() % 10, 0);                     // ten pixels per module
            QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white)); // the light margin
            QCOMPARE(decode(image, QString::fromStdString(folder.path().string())), text);
        }
        // Text outside ASCII gives a null image instead of a code.
        QVERIFY(makeQrCodeImage(QStringLiteral("http://\u00fc")).isNull());
    }

    void theCardShowsTheCodeUnscaledUnderAnOrangeToYellowHeader() {
        const QImage image = makeQrCodeImage(QStringLiteral("http://10.0.0.5"));
        QrCodeView view(QStringLiteral("http://10.0.0.5"), image);
        view.resize(500, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.urlLabel()->text(), QStringLiteral("http://10.0.0.5"));
        QCOMPARE(view.imageLabel()->pixmap().size(), image.size());
        // Laid out twice, at another width: the gradient follows the header's bounds.
        view.resize(400, 500);
        QApplication::processEvents();
        const QImage header = view.headerView()->grab().toImage();
        const QColor left = header.pixelColor(1, 2);
        const QColor right = header.pixelColor(header.width() - 2, 2);
        QCOMPARE(header.width(), view.width());
        // Yellow has more green than orange, so green must rise from left to right.
        QVERIFY2(left.green() < right.green(), qPrintable(left.name() + " " + right.name()));
        QVERIFY2(qAbs(left.red() - Theme::systemOrange().red()) < 8, qPrintable(left.name()));
    }
};

QTEST_MAIN(QrCodeViewTest)
#include "QrCodeViewTest.moc"
