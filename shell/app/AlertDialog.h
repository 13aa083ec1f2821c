#pragma once

#include "core/services/Alert.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorn::shell {

/// One alert or action sheet as a window-modal dialog over its parent window: title,
/// message, text fields and one button per action, in order. Choosing an action closes
/// the dialog and then runs the action's handler with the texts of the fields. Escape
/// chooses the cancel-style action; without one it does nothing. Deletes itself when
/// closed. GUI thread.
class AlertDialog final : public QDialog {
    Q_OBJECT

public:
    AlertDialog(Alert alert, QWidget* parent);

    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] const QList<QLineEdit*>& fields() const { return m_fields; }
    [[nodiscard]] const QList<QPushButton*>& actionButtons() const { return m_buttons; }
    [[nodiscard]] AlertStyle alertStyle() const { return m_alert.style; }

    /// Closes the dialog and runs the handler of action `index`.
    void choose(int index);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();

    Alert m_alert;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QList<QLineEdit*> m_fields;
    QList<QPushButton*> m_buttons;
    bool m_chosen = false;
};

} // namespace vorn::shell
