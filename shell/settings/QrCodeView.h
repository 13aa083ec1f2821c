#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace vorn::shell {

/// The sharing address on a card: a header with an orange-to-yellow gradient, the QR
/// code, the address as text. GUI thread.
class QrCodeView final : public QWidget {
    Q_OBJECT

public:
    QrCodeView(const QString& text, const QImage& image, QWidget* parent = nullptr);

    [[nodiscard]] const QString& string() const { return m_string; }
    [[nodiscard]] QLabel* imageLabel() const { return m_image; }
    [[nodiscard]] QLabel* urlLabel() const { return m_url; }
    [[nodiscard]] QWidget* headerView() const { return m_header; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_string;
    QWidget* m_header = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_url = nullptr;
};

} // namespace vorn::shell
