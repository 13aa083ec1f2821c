#include "shell/player/WaveformView.h"

#include "shell/app/Theme.h"

#include <QImage>
#include <QTest>

using namespace vorn::shell;

namespace {

QImage render(std::array<double, 2> amplitude) {
    WaveformView view;
    view.resize(300, 100);
    view.setAmplitude(amplitude);
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int paintedIn(const QImage& image, int x) {
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        painted += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    }
    return painted;
}

} // namespace

class WaveformViewTest : public QObject {
    Q_OBJECT

private slots:
    void silenceDrawsNothing() {
        const QImage image = render({0.0, 0.0});
        for (int x = 0; x < image.width(); ++x) {
            QCOMPARE(paintedIn(image, x), 0);
        }
    }

    void fullAmplitudeDrawsOrangeBarsFromTheBottomWithGaps() {
        const QImage image = render({1.0, 1.0});
        // Bars of 10.08 wide with gaps of 2: the middle of the first gap stays empty, the
        // middle of each bar is filled from the bottom edge up.
        QCOMPARE(paintedIn(image, 11), 0);
        int tallest = 0;
        for (int bar = 0; bar < 25; ++bar) {
            const int middle = static_cast<int>(bar * 12.08 + 5.04);
            const int painted = paintedIn(image, middle);
            tallest = std::max(tallest, painted);
            if (painted > 0) {
                QVERIFY(image.pixelColor(middle, 99).alpha() > 0);
            }
        }
        QVERIFY(tallest > 30);
        QVERIFY(tallest <= 100);
        // The front layer is drawn in the accent itself, over the back layer's lighter fill.
        bool accent = false;
        for (int y = 0; y < image.height() && !accent; ++y) {
            for (int x = 0; x < image.width() && !accent; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                accent = pixel.alpha() == 255 && pixel.rgb() == Theme::systemOrange().rgb();
            }
        }
        QVERIFY(accent);
    }
};

QTEST_MAIN(WaveformViewTest)
#include "WaveformViewTest.moc"
