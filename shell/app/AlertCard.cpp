/*
 * Lays a frameless dialog over the parent window, paints it as a dim layer and centres a card of
 * content and buttons on it. The buttons lead to choose, Escape and a press on the backdrop to
 * reject, and m_closed lets just the first of these calls through. Both take the handler into a
 * local variable and close the dialog before they run it, so a handler can show the next window
 * without this one in the way.
 */
#include "shell/app/AlertCard.h"

#include "shell/app/DecorativeViews.h"
#include "shell/app/Theme.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace vorn::shell {

AlertCard::AlertCard(QWidget* content, QList<Action> actions, int width, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("alertCard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::WindowModal);
    setPalette(Theme::darkPalette());

    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    m_card = new RoundedView;
    m_card->setObjectName(QStringLiteral("alertCardFrame"));
    m_card->setFixedWidth(width);
    m_card->setCornerRadius(14);
    outer->addWidget(m_card, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(12);
    if (content) {
        layout->addWidget(content);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->setSpacing(8);
    layout->addLayout(buttons);
    for (int index = 0; index < m_actions.size(); ++index) {
        const auto& action = m_actions[index];
        auto* button = new QPushButton(action.title);
        // Push buttons in a dialog are auto-default otherwise, and whichever has the focus would
        // take Return away from the first action.
        button->setAutoDefault(false);
        button->setDefault(index == 0);
        if (action.color.isValid()) {
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText, action.color);
            button->setPalette(palette);
        }
        connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
        m_buttons.append(button);
        buttons->addWidget(button);
    }
    if (!m_buttons.isEmpty()) {
        m_buttons.front()->setFocus();
    }
    coverParent();
}

void AlertCard::setCornerRadius(qreal radius) {
    m_card->setCornerRadius(radius);
}

void AlertCard::coverParent() {
    if (auto* window = parentWidget()) {
        // Both are top-level windows, so the geometry is in screen coordinates and can be copied
        // unchanged.
        setGeometry(window->geometry());
    } else {
        resize(m_card->sizeHint() + QSize(80, 80));
    }
}

void AlertCard::showEvent(QShowEvent* event) {
    // The parent may have moved or changed size since the constructor ran.
    coverParent();
    QDialog::showEvent(event);
}

void AlertCard::choose(int index) {
    if (m_closed || index < 0 || index >= m_actions.size()) {
        return;
    }
    m_closed = true;
    // The card goes away when done, so the handler is taken out first.
    auto handler = m_actions[index].handler;
    // Action 0 gives the result 1, because 0 is QDialog::Rejected.
    done(index + 1);
    if (handler) {
        handler();
    }
}

void AlertCard::reject() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    auto handler = std::move(m_onDismiss);
    QDialog::reject();
    if (handler) {
        handler();
    }
}

void AlertCard::mousePressEvent(QMouseEvent* event) {
    // A press on the card that no child accepts also travels up to the dialog, so the position
    // decides whether it was the backdrop.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void AlertCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace vorn::shell
