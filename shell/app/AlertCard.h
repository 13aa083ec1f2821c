#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QPushButton;

namespace vorn::shell {

class RoundedView;

/// A card over the window: custom content with a row of buttons under it, on a dimmed
/// backdrop that covers the parent window. Its buttons, Escape and a click on the
/// backdrop close it. Window-modal; deletes itself when closed. GUI thread.
class AlertCard final : public QDialog {
    Q_OBJECT

public:
    struct Action {
        QString title;
        std::function<void()> handler;
        QColor color;
    };

    /// `content` becomes the card's child. `width` is the card's width in pixels.
    AlertCard(QWidget* content, QList<Action> actions, int width, QWidget* parent);

    /// Runs once when the card closes without one of its actions (Escape, the backdrop).
    void setDismissHandler(std::function<void()> handler) { m_onDismiss = std::move(handler); }

    /// Closes the card and then runs the handler of action `index`.
    void choose(int index);
    void reject() override;

    [[nodiscard]] RoundedView* card() const { return m_card; }
    /// Rounds the card's corners (14 pixels unless set).
    void setCornerRadius(qreal radius);
    [[nodiscard]] const QList<QPushButton*>& actionButtons() const { return m_buttons; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void coverParent();

    QList<Action> m_actions;
    QList<QPushButton*> m_buttons;
    RoundedView* m_card = nullptr;
    std::function<void()> m_onDismiss;
    bool m_closed = false;
};

} // namespace vorn::shell
