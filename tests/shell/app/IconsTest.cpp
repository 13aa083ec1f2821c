/*
 * Checks that icons are found by name, really drawn and in the right colour. Each icon is rendered
 * to pixels and reduced to its strongest colour and the number of pixels drawn, and these are
 * compared with the palette or the requested tint. The theme is applied once before the tests,
 * because the expected colours come from the palette.
 */
#include "shell/app/Icons.h"

#include "shell/app/Theme.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace vorn::shell;

namespace {

// The colour of the most opaque pixel, and how many pixels are drawn at all.
std::pair<QColor, int> ink(const QIcon& icon, QIcon::Mode mode = QIcon::Normal, QIcon::State state = QIcon::Off) {
    // The fixed pixel ratio of 1.0 keeps the image at no more than 48 by 48, so the pixel count
    // does not depend on the display.
    const QImage image = icon.pixmap(QSize(48, 48), 1.0, mode, state).toImage();
    QColor strongest(0, 0, 0, 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            drawn += pixel.alpha() > 0 ? 1 : 0;
            // Antialiased edges are partly transparent and their colour is less exact, so the most
            // opaque pixel stands for the icon. Among equals the first one found is kept.
            if (pixel.alpha() > strongest.alpha()) {
                strongest = pixel;
            }
        }
    }
    // Made opaque so that it can equal a theme colour, as the comparison of QColor includes alpha.
    // An icon that draws nothing comes out as black with a count of 0.
    strongest.setAlpha(255);
    return {strongest, drawn};
}

} // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    void everyNameTheScreensUseIsDrawn_data() {
        // Qt Test runs the test of the same name once for each row added here. The row carries the
        // icon's name, so a failure tells which icon is missing.
        QTest::addColumn<QString>("name");
        for (const char* name : {"globe",
                                 "arrow.down.circle",
                                 "folder",
                                 "gearshape",
                                 "More",
                                 "PauseDownload",
                                 "PlayDownload",
                                 "trash",
                                 "magnifyingglass",
                                 "arrow.clockwise",
                                 "doc.on.doc",
                                 "repeat",
                                 "plus",
                                 "bolt.horizontal",
                                 "MP.Play",
                                 "MP.Pause",
                                 "backward.fill",
                                 "forward.fill",
                                 "shuffle",
                                 "music.note",
                                 "chevron.down",
                                 "arrow.down",
                                 "plus.square.on.square"}) {
            QTest::newRow(name) << QString(name);
        }
        // The history screen's segments and the share menu's page activities.
        for (const char* name : {"book", "house", "pip.remove", "desktopcomputer", "iphone.homebutton"}) {
            QTest::newRow(name) << QString(name);
        }
        // The browser screen's bars and suggestion rows.
        for (const char* name : {"Tabs", "clock", "bookmark", "chevron.left", "chevron.right", "square.and.arrow.up"}) {
            QTest::newRow(name) << QString(name);
        }
        // The tab grid's cards.
        QTest::newRow("xmark") << QString("xmark");
    }
    void everyNameTheScreensUseIsDrawn() {
        QFETCH(QString, name);
        const QIcon icon = Icons::named(name.toStdString());
        QVERIFY(!icon.isNull());
        const auto [colour, drawn] = ink(icon);
        // At most 2304 pixels can be drawn, so more than 40 rules out an empty or almost empty
        // picture while still allowing thin line icons.
        QVERIFY2(drawn > 40, qPrintable(QString("%1 pixels drawn").arg(drawn)));
        // An icon asked for without a tint takes the palette's text colour.
        QCOMPARE(colour, QApplication::palette().color(QPalette::WindowText));
    }

    void unknownOrUnsafeNamesGiveNoIcon() {
        // Covers a name with no icon, an empty one, one that climbs out of its folder and one with
        // a leading dot. Each has to give a null icon, not a blank one.
        for (const char* name : {"no-such-icon", "", "../icons/trash", ".hidden"}) {
            QVERIFY2(Icons::named(name).isNull(), name);
        }
    }

    void tintsFollowTheColourAskedFor() {
        QCOMPARE(ink(Icons::tinted("More", Theme::systemOrange())).first, Theme::systemOrange());
        // A selectable icon holds two looks: the tint when it is on and the text colour when it is
        // off.
        const QIcon tab = Icons::selectable("folder", Theme::systemOrange());
        QCOMPARE(ink(tab, QIcon::Normal, QIcon::On).first, Theme::systemOrange());
        QCOMPARE(ink(tab, QIcon::Normal, QIcon::Off).first, QApplication::palette().color(QPalette::WindowText));
    }
};

QTEST_MAIN(IconsTest)
#include "IconsTest.moc"
