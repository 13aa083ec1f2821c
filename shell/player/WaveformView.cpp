/*
 * Draws two layers of bars, taking fresh geometry on each paint from the widget's size, the clock
 * and the clamped amplitudes. Colours, padding and bar count are plain public fields, read at the
 * next paint.
 */
#include "shell/player/WaveformView.h"

#include "core/player/WaveformGeometry.h"
#include "shell/app/Theme.h"

#include <QPainter>

#include <algorithm>
#include <ctime>

namespace vorn::shell {

WaveformView::WaveformView(QWidget* parent)
    : QWidget(parent), upperColor(Theme::systemOrange()), lowerColor(Theme::systemOrange()) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void WaveformView::setAmplitude(std::array<double, 2> amplitude) {
    // Out-of-range values are clamped: {1.4, -0.2} is stored as {1.0, 0.0}. No repaint is
    // requested here.
    m_amplitude = {std::clamp(amplitude[0], 0.0, 1.0), std::clamp(amplitude[1], 0.0, 1.0)};
}

void WaveformView::paintEvent(QPaintEvent* /*event*/) {
    // The max comes before the cast: a `barsCount` of -1 would otherwise become a huge unsigned
    // count.
    const auto bars = WaveformGeometry::barRects(width(), height(), static_cast<std::size_t>(std::max(1, barsCount)),
                                                 barsPadding, m_amplitude, std::clock());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor back = lowerColor;
    back.setAlphaF(0.45F);
    // Back layer first, so the front one paints over it.
    for (const auto& [layer, colour] : {std::pair{&bars.back, back}, std::pair{&bars.front, upperColor}}) {
        painter.setBrush(colour);
        for (const auto& bar : *layer) {
            painter.drawRect(QRectF(bar.x, bar.y, bar.width, bar.height));
        }
    }
}

} // namespace vorn::shell
