/*
 * Renders the decorative views into transparent images and checks single pixels for colour and
 * opacity. The points are chosen by their distance from the gradient's centre or from a rounded
 * corner, so a change in the geometry shows up as a wrong pixel.
 */
#include "shell/app/DecorativeViews.h"

#include <QImage>
#include <QTest>

using namespace vorn::shell;

class DecorativeViewsTest : public QObject {
    Q_OBJECT

    static QImage render(QWidget& view) {
        // Painting starts from full transparency and leaves out the window background, so alpha 0
        // means that the view itself drew nothing there.
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

private slots:
    void theRadialGradientSpreadsFromTheBottomLeftAndEndsAtItsCircle() {
        RadialGradientView view;
        view.topColor = Qt::red;
        view.bottomColor = Qt::blue;
        view.radius = 0.5; // 50 px for a 100 px wide view
        view.resize(100, 50);
        const QImage image = render(view);
        // Row 49 is the last of 50, so this pixel sits at the gradient's centre and has almost the
        // pure top colour.
        const QColor corner = image.pixelColor(0, 49);
        QVERIFY2(corner.red() > 200 && corner.blue() < 60, qPrintable(corner.name()));
        const QColor nearEdge = image.pixelColor(0, 3); // 46 px from the centre
        QVERIFY2(nearEdge.blue() > corner.blue(), qPrintable(nearEdge.name()));
        // Beyond the end circle nothing is painted (Qt would pad the last colour).
        QCOMPARE(image.pixelColor(99, 0).alpha(), 0);
    }

    void theDefaultRadiusIsTwoWidths() {
        RadialGradientView view;
        view.bottomColor = Qt::black;
        view.resize(100, 50);
        const QImage image = render(view);
        QCOMPARE(image.pixelColor(99, 0).alpha(), 255); // 111 px from the corner: inside 200
    }

    void roundedCornersLeaveTheCornerClear() {
        RoundedView view;
        view.setCornerRadius(12);
        QCOMPARE(view.cornerRadius(), 12.0);
        view.resize(80, 40);
        const QImage image = render(view);
        // With a radius of 12 the arc passes about 5 px from the corner along the diagonal, so
        // pixel (0, 0) lies fully outside it.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(40, 20).alpha(), 255);
    }
};

QTEST_MAIN(DecorativeViewsTest)
#include "DecorativeViewsTest.moc"
