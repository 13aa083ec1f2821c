#pragma once

#include <QColor>

#include <chrono>
#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace vorn::shell {

/// A progress bar split into one segment per part, painted into a row of the downloads
/// list (it is not a widget: a list of thousands of rows paints the few on screen).
/// Each segment is the n-th share of the bar; its filled left share shows the fill
/// gradient that spans the whole bar, its unfilled right share is covered in the empty
/// colour. A change of the fractions that moves a cover by at least a pixel slides it
/// there in a short animation; a smaller one, a change of the number of segments, or a
/// change while `immediateUpdate` is set shows at once. GUI thread.
class MultiProgressBar {
public:
    using Clock = std::chrono::steady_clock;
    /// As long as the platform's implicit layer animations take.
    static constexpr std::chrono::milliseconds ANIMATION{250};

    /// The colour of the unfilled share of every segment; none leaves it uncovered.
    std::optional<QColor> emptyColor = QColor(Qt::white);
    /// The ends of the fill gradient; without both there is no gradient.
    std::optional<QColor> fillColorLeft = QColor(Qt::white);
    std::optional<QColor> fillColorRight = QColor(Qt::white);
    /// The next change and drawing happen without animation; cleared by the next drawing
    /// that has at least one segment.
    bool immediateUpdate = false;

    /// One fraction per segment, each held to 0...1.
    [[nodiscard]] const std::vector<float>& progress() const { return m_progress; }
    /// Holds every value to 0...1 and starts showing them (see the class comment).
    void setProgress(std::vector<float> fractions, Clock::time_point now = Clock::now());
    /// The fractions drawn at `now` (they trail `progress` while an animation runs).
    [[nodiscard]] std::vector<float> shownProgress(Clock::time_point now = Clock::now()) const;
    /// Whether the covers are still sliding at `now` (the row must be painted again).
    [[nodiscard]] bool isAnimating(Clock::time_point now = Clock::now()) const;

    /// Paints the bar into `bounds`; remembers the width for the next change.
    void paint(QPainter& painter, const QRectF& bounds, Clock::time_point now = Clock::now());

private:
    std::vector<float> m_progress;
    std::vector<float> m_from;
    std::optional<Clock::time_point> m_animationStart;
    double m_width = 300; // the width painted last: what a "visible amount" is measured in
};

} // namespace vorn::shell
