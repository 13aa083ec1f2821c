#pragma once

#include <QColor>
#include <QWidget>

namespace vorn::shell {

/// A backdrop filled with a radial gradient from its bottom-left corner: `topColor` at
/// the corner, `bottomColor` at `radius` widths from it, nothing painted beyond. GUI thread.
class RadialGradientView final : public QWidget {
    Q_OBJECT

public:
    explicit RadialGradientView(QWidget* parent = nullptr);

    QColor topColor = Qt::white;
    QColor bottomColor = Qt::white;
    /// The end circle's radius as a factor of the view's width.
    qreal radius = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A plain panel with rounded corners of `cornerRadius` pixels, filled with the
/// palette's window colour. GUI thread.
class RoundedView final : public QWidget {
    Q_OBJECT

public:
    explicit RoundedView(QWidget* parent = nullptr);

    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_cornerRadius = 0;
};

} // namespace vorn::shell
