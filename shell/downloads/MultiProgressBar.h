#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class QVariantAnimation;

namespace vorn::shell {

/// A progress bar split into one segment per part. Each segment is the n-th share of
/// the bar; its filled left share shows the fill gradient that spans the whole bar, its
/// unfilled right share is covered in the empty colour. A change of the fractions moves
/// the covers in a short animation, unless `immediateUpdate` is set: then the next
/// drawing shows the new fractions at once and clears the flag. GUI thread.
class MultiProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit MultiProgressBar(QWidget* parent = nullptr);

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
    /// Holds every value to 0...1, `rebuildLayers`, and asks for a redraw.
    void setProgress(std::vector<float> fractions);
    /// The fractions drawn now (they trail `progress` while an animation runs).
    [[nodiscard]] std::vector<float> shownProgress() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    /// Starts drawing the new fractions: at once when `immediateUpdate` is set or the
    /// number of segments changed, else in a short animation from the ones shown.
    virtual void rebuildLayers();
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> m_progress;
    std::vector<float> m_from;
    QVariantAnimation* m_animation;
};

} // namespace vorn::shell
