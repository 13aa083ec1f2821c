/*
 * Stacks a title header, the code image and the address in one column. The image arrives ready
 * made and is not compared with the text. The header is a plain QWidget with no paint code of its
 * own, so the card installs itself as the header's event filter and draws the gradient when a
 * Paint event passes through.
 */
#include "shell/settings/QrCodeView.h"

#include "core/foundation/Localized.h"
#include "shell/app/Icons.h"
#include "shell/app/Theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace vorn::shell {
namespace {

constexpr int HEADER_HEIGHT = 64;

} // namespace

QrCodeView::QrCodeView(const QString& text, const QImage& image, QWidget* parent) : QWidget(parent), m_string(text) {
    setObjectName(QStringLiteral("qrCodeView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("qrHeader"));
    m_header->setFixedHeight(HEADER_HEIGHT);
    m_header->installEventFilter(this);
    auto* headerLayout = new QHBoxLayout(m_header);
    auto* title = new QLabel(QString::fromStdString(Localized::wifiFileSharing()));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    // Fixed black, because the gradient behind it does not follow the palette: the light text of a
    // dark theme would be hard to read on yellow.
    title->setStyleSheet(QStringLiteral("color: black"));
    headerLayout->addWidget(title, 0, Qt::AlignCenter);
    layout->addWidget(m_header);

    // A null image leaves this label blank; the address below it still shows.
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("qrImage"));
    m_image->setAlignment(Qt::AlignCenter);
    // Shown pixel for pixel: a scaled code would blur its modules.
    m_image->setPixmap(QPixmap::fromImage(image));
    layout->addWidget(m_image);

    m_url = new QLabel(text);
    m_url->setObjectName(QStringLiteral("qrUrl"));
    // Plain text, so characters such as & or < in the address appear as they are.
    m_url->setTextFormat(Qt::PlainText);
    m_url->setAlignment(Qt::AlignCenter);
    m_url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_url);
}

bool QrCodeView::eventFilter(QObject* watched, QEvent* event) {
    // Painting on the header from here works because the filter runs while the header's own Paint
    // event is being delivered.
    if (watched == m_header && event->type() == QEvent::Paint) {
        // The gradient spans the header as it is laid out now, orange to yellow.
        QPainter painter(m_header);
        QLinearGradient gradient(m_header->rect().topLeft(), m_header->rect().topRight());
        gradient.setColorAt(0, Theme::systemOrange());
        gradient.setColorAt(1, Theme::systemYellow());
        painter.fillRect(m_header->rect(), gradient);
        return false; // the title is a child and paints itself
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorn::shell
