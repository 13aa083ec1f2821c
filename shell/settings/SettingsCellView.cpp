/*
 * Lays out a settings row and turns a click or a key press into one signal, `activated`.
 * setActivatable() sets the flag both input handlers test, along with the focus policy and the
 * cursor. Input that does not choose the row goes on to QWidget. The row fills its own background
 * and draws its own focus frame.
 */
#include "shell/settings/SettingsCellView.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace vorn::shell {

SettingsCellView::SettingsCellView(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsCell"));
    setMinimumHeight(44);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(16, 6, 12, 6);
    m_title = new QLabel(title);
    m_title->setTextFormat(Qt::PlainText);
    // The stretch of 1 gives the title the spare width and pushes what follows to the right.
    m_layout->addWidget(m_title, 1);
    m_detail = new QLabel;
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setObjectName(QStringLiteral("settingsCellDetail"));
    m_detail->setForegroundRole(QPalette::PlaceholderText);
    m_detail->hide();
    m_layout->addWidget(m_detail);
}

void SettingsCellView::addControl(QWidget* control) {
    // Appended, so several controls stand in the order they were added, after the detail label.
    m_layout->addWidget(control);
}

void SettingsCellView::setDetailText(const QString& text) {
    m_detail->setText(text);
    // An empty text hides the label, so it takes no room in the layout.
    m_detail->setVisible(!text.isEmpty());
}

QString SettingsCellView::detailText() const {
    return m_detail->text();
}

QString SettingsCellView::titleText() const {
    return m_title->text();
}

void SettingsCellView::setActivatable(bool activatable) {
    m_activatable = activatable;
    setFocusPolicy(activatable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(activatable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingsCellView::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the row before release chooses nothing.
    if (m_activatable && isEnabled() && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        emit activated();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SettingsCellView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_activatable && isEnabled() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        emit activated();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (hasFocus()) {
        // The row that Enter or Space would choose shows the accent around it.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The 2-pixel pen is centred on the line, so the inset of 1 keeps the whole frame inside
        // the row.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void SettingsCellView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Once disabled explicitly, the title does not come back with its parent alone, so this
        // call is needed in both directions.
        m_title->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

} // namespace vorn::shell
