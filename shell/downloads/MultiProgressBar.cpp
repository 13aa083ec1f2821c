#include "shell/downloads/MultiProgressBar.h"

#include "core/downloads/MultiProgressBarLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace vorn::shell {
namespace {

// As long as the platform's implicit layer animations take.
constexpr int ANIMATION_MS = 250;

} // namespace

MultiProgressBar::MultiProgressBar(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("progressBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(ANIMATION_MS);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void MultiProgressBar::setProgress(std::vector<float> fractions) {
    m_from = shownProgress();
    m_progress = MultiProgressBarLayout::clamped(std::move(fractions));
    rebuildLayers();
    update();
}

std::vector<float> MultiProgressBar::shownProgress() const {
    if (m_animation->state() != QAbstractAnimation::Running || m_from.size() != m_progress.size()) {
        return m_progress;
    }
    const float step = m_animation->currentValue().toFloat();
    std::vector<float> shown(m_progress.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        shown[index] = m_from[index] + (m_progress[index] - m_from[index]) * step;
    }
    return shown;
}

QSize MultiProgressBar::sizeHint() const {
    return {200, 4};
}

void MultiProgressBar::rebuildLayers() {
    m_animation->stop();
    // Only a change of the fractions of the same segments moves; new segments (another
    // number of parts) appear where they belong.
    if (immediateUpdate || m_from.size() != m_progress.size() || m_from == m_progress) {
        m_from = m_progress;
        return;
    }
    m_animation->start();
}

void MultiProgressBar::paintEvent(QPaintEvent*) {
    const std::vector<float> shown = shownProgress();
    if (shown.empty()) {
        return;
    }
    QPainter painter(this);
    const QRectF bounds = rect();
    if (fillColorLeft && fillColorRight) {
        QLinearGradient gradient(bounds.left(), bounds.center().y(), bounds.right(), bounds.center().y());
        gradient.setColorAt(0, *fillColorLeft);
        gradient.setColorAt(1, *fillColorRight);
        painter.fillRect(bounds, gradient);
    }
    if (emptyColor) {
        for (const SegmentFrame& frame : MultiProgressBarLayout::coverFrames(shown, bounds.width(), bounds.height())) {
            painter.fillRect(QRectF(frame.x, frame.y, frame.width, frame.height), *emptyColor);
        }
    }
    immediateUpdate = false;
}

} // namespace vorn::shell
