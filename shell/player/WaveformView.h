#pragma once

#include <QColor>
#include <QWidget>

#include <array>

namespace vorn::shell {

/// The player screen's animated two-layer bar graph: bars rising from the bottom edge,
/// a wave running across them, each layer scaled by its own amplitude. The screen sets
/// `amplitude` and asks for a repaint about 30 times a second. GUI thread.
class WaveformView final : public QWidget {
    Q_OBJECT

public:
    explicit WaveformView(QWidget* parent = nullptr);

    /// Front and back scale, each 0...1.
    void setAmplitude(std::array<double, 2> amplitude);
    [[nodiscard]] std::array<double, 2> amplitude() const { return m_amplitude; }

    QColor upperColor;
    QColor lowerColor;
    /// Gap between bars.
    double barsPadding = 2.0;
    /// Bars per layer; at least 1.
    int barsCount = 25;

    [[nodiscard]] QSize sizeHint() const override { return {300, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<double, 2> m_amplitude{1.0, 1.0};
};

} // namespace vorn::shell
