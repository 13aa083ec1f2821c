/*
 * Draws a segmented bar whose covers slide from old to new fractions along a time that callers
 * pass in as `now`. setProgress records where the bar stands and when the slide began,
 * shownProgress works out the fractions in between on request, and paint draws them. No timer runs
 * here, so the owner must paint again while isAnimating is true. paint also stores the width
 * against which the next setProgress measures a change.
 */
#include "shell/downloads/MultiProgressBar.h"

#include "core/downloads/MultiProgressBarLayout.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorn::shell {

void MultiProgressBar::setProgress(std::vector<float> fractions, Clock::time_point now) {
    // Sampled before m_progress is replaced, so a change in mid-slide goes on from what is on
    // screen instead of jumping.
    std::vector<float> shown = shownProgress(now);
    m_progress = MultiProgressBarLayout::clamped(std::move(fractions));
    m_animationStart.reset();
    // Only a change of the fractions of the same segments moves; new segments (another
    // number of parts) appear where they belong, and a change too small to see costs no
    // repaints.
    if (immediateUpdate || shown.size() != m_progress.size()) {
        m_from = m_progress;
        return;
    }
    double largest = 0;
    for (std::size_t index = 0; index < shown.size(); ++index) {
        largest = std::max(largest, std::abs(static_cast<double>(m_progress[index] - shown[index])));
    }
    // With 3 segments on a 300 wide bar each is 100 wide: a step from 0.500 to 0.505 moves its
    // cover by 0.5 and shows at once, one to 0.520 moves it by 2 and slides.
    const double segmentWidth = m_width / static_cast<double>(std::max<std::size_t>(m_progress.size(), 1));
    if (largest * segmentWidth < 1.0) {
        m_from = m_progress;
        return;
    }
    m_from = std::move(shown);
    m_animationStart = now;
}

bool MultiProgressBar::isAnimating(Clock::time_point now) const {
    return m_animationStart && now - *m_animationStart < ANIMATION;
}

std::vector<float> MultiProgressBar::shownProgress(Clock::time_point now) const {
    if (!isAnimating(now) || m_from.size() != m_progress.size()) {
        return m_progress;
    }
    const double elapsed = std::chrono::duration<double>(now - *m_animationStart).count() /
                           std::chrono::duration<double>(ANIMATION).count();
    const auto step = static_cast<float>(QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(elapsed));
    std::vector<float> shown(m_progress.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        shown[index] = m_from[index] + (m_progress[index] - m_from[index]) * step;
    }
    return shown;
}

void MultiProgressBar::paint(QPainter& painter, const QRectF& bounds, Clock::time_point now) {
    m_width = std::max(bounds.width(), 1.0);
    const std::vector<float> shown = shownProgress(now);
    if (shown.empty()) {
        return;
    }
    if (fillColorLeft && fillColorRight) {
        QLinearGradient gradient(bounds.left(), bounds.center().y(), bounds.right(), bounds.center().y());
        gradient.setColorAt(0, *fillColorLeft);
        gradient.setColorAt(1, *fillColorRight);
        painter.fillRect(bounds, gradient);
    }
    // The covers go on top of the gradient, which already spans the bar; their frames count from
    // the bar's own corner and are shifted by `bounds`.
    if (emptyColor) {
        for (const SegmentFrame& frame : MultiProgressBarLayout::coverFrames(shown, bounds.width(), bounds.height())) {
            painter.fillRect(QRectF(bounds.left() + frame.x, bounds.top() + frame.y, frame.width, frame.height),
                             *emptyColor);
        }
    }
    immediateUpdate = false;
}

} // namespace vorn::shell
