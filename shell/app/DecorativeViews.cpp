/*
 * Two widgets that paint their own shape on a translucent background, so that what lies behind
 * shows wherever they paint nothing. Their settings are read afresh at each paint.
 */
#include "shell/app/DecorativeViews.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace vorn::shell {

RadialGradientView::RadialGradientView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void RadialGradientView::paintEvent(QPaintEvent*) {
    const QPointF centre(0, height());
    // A view 400 pixels wide with a radius of 2 gets a circle of 800 pixels. A width or factor of
    // zero leaves nothing to draw.
    const qreal endRadius = width() * radius;
    if (endRadius <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(centre, endRadius);
    gradient.setColorAt(0, topColor);
    gradient.setColorAt(1, bottomColor);
    // Qt pads a gradient past its end; the backdrop ends at the end circle.
    QPainterPath circle;
    circle.addEllipse(centre, endRadius, endRadius);
    painter.setClipPath(circle);
    painter.fillRect(rect(), gradient);
}

RoundedView::RoundedView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void RoundedView::setCornerRadius(qreal radius) {
    m_cornerRadius = radius;
    update();
}

void RoundedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour comes from the widget's palette, so a panel inside a dark dialog turns dark with
    // it.
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
}

} // namespace vorn::shell
