/*
 * Turns an Alert value into a dialog: the constructor sets up the window and build makes the
 * labels, fields and buttons from the value. A button's number is its action's position in
 * m_alert.actions, and choose uses that number to find the handler. Clicks call choose directly,
 * while Escape and closing the window reach it through reject, which looks for the cancel action.
 * The dialog therefore closes by one path, and m_chosen makes sure that one handler at most is
 * run.
 */
#include "shell/app/AlertDialog.h"

#include "shell/common/ActionTitle.h"
#include "shell/app/Theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vorn::shell {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

AlertDialog::AlertDialog(Alert alert, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_alert(std::move(alert)) {
    setObjectName(QStringLiteral("alert"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setPalette(m_alert.appearance == AlertAppearance::dark ? Theme::darkPalette() : Theme::systemPalette());
    setAutoFillBackground(true);
    setWindowTitle(m_alert.title.empty() ? QApplication::applicationDisplayName() : text(m_alert.title));
    build();
}

void AlertDialog::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    // Keeps the dialog at the size its content asks for, so the user can't resize it and it
    // follows the wrapped height of the labels.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_title = new QLabel(text(m_alert.title));
    m_title->setObjectName(QStringLiteral("alertTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    m_title->setFont(bold);
    m_message = new QLabel(text(m_alert.message));
    m_message->setObjectName(QStringLiteral("alertMessage"));
    for (auto* label : {m_title, m_message}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        label->setTextFormat(Qt::PlainText); // texts may come from pages and servers
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMinimumWidth(280);
        label->setMaximumWidth(420);
        label->setVisible(!label->text().isEmpty());
        layout->addWidget(label);
    }

    // The edits are appended in the order of textFields, and choose reads them back in that order,
    // so a handler can match its texts to the fields by position.
    for (const auto& field : m_alert.textFields) {
        auto* edit = new QLineEdit(text(field.text));
        edit->setPlaceholderText(text(field.placeholder));
        edit->setEchoMode(field.secure ? QLineEdit::Password : QLineEdit::Normal);
        edit->setMinimumWidth(280);
        m_fields.append(edit);
        layout->addWidget(edit);
    }

    // A short alert puts its buttons side by side; a sheet and a longer alert stack them.
    const bool sideBySide = m_alert.style == AlertStyle::alert && m_alert.actions.size() <= 2;
    // Two actions of an alert share a row with buttons at least 120 pixels wide; three actions, or
    // a sheet with any number, get a column at least 260 wide.
    auto* buttons = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    buttons->setSpacing(8);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    // Return picks the first plain action of an alert; a sheet has no default, so that
    // no key press chooses a destructive entry by accident.
    int defaultIndex = -1;
    if (m_alert.style == AlertStyle::alert) {
        const auto plain = std::find_if(m_alert.actions.begin(), m_alert.actions.end(), [](const AlertAction& action) {
            return action.style == AlertActionStyle::normal;
        });
        // With the actions cancel, normal, destructive this gives 1. Without a normal action the
        // index stays -1, which matches no button, so none becomes the default.
        if (plain != m_alert.actions.end()) {
            defaultIndex = static_cast<int>(plain - m_alert.actions.begin());
        }
    }
    for (int index = 0; index < static_cast<int>(m_alert.actions.size()); ++index) {
        const auto& action = m_alert.actions[static_cast<std::size_t>(index)];
        auto* button = new QPushButton(actionTitle(action.title));
        // Without this a focused button would become the default by itself, and Return could
        // choose an entry that was deliberately left without it.
        button->setAutoDefault(false);
        button->setDefault(index == defaultIndex);
        button->setMinimumWidth(sideBySide ? 120 : 260);
        if (action.style == AlertActionStyle::cancel) {
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
        } else if (action.style == AlertActionStyle::destructive) {
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText, Theme::destructiveRed());
            button->setPalette(palette);
        }
        connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
        m_buttons.append(button);
        buttons->addWidget(button);
    }
    // Lets the user type at once when the alert asks for text.
    if (!m_fields.isEmpty()) {
        m_fields.front()->setFocus();
    }
}

QString AlertDialog::titleText() const {
    return m_title->text();
}

QString AlertDialog::messageText() const {
    return m_message->text();
}

// An index out of range or a second call is ignored. The flag is set before done, so that a close
// event arriving while the dialog closes is let through by closeEvent.
void AlertDialog::choose(int index) {
    if (m_chosen || index < 0 || index >= static_cast<int>(m_alert.actions.size())) {
        return;
    }
    m_chosen = true;
    // The texts are copied while the edits still exist; an alert without fields passes an empty
    // list.
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(m_fields.size()));
    for (const auto* field : m_fields) {
        texts.push_back(field->text().toStdString());
    }
    // The handler may show the next alert: this one is closed first, and the handler is
    // taken out of it because the dialog goes away.
    auto handler = m_alert.actions[static_cast<std::size_t>(index)].handler;
    done(index);
    if (handler) {
        handler(texts);
    }
}

// Replaces the base behaviour instead of extending it: the dialog closes through choose, so the
// cancel handler runs just as it does for a click. Without a cancel action nothing happens and the
// dialog stays open.
void AlertDialog::reject() {
    const auto cancel = std::find_if(m_alert.actions.begin(), m_alert.actions.end(), [](const AlertAction& action) {
        return action.style == AlertActionStyle::cancel;
    });
    if (cancel != m_alert.actions.end()) {
        choose(static_cast<int>(cancel - m_alert.actions.begin()));
    }
}

void AlertDialog::closeEvent(QCloseEvent* event) {
    // Closing the window from outside counts as cancelling; an alert without a cancel
    // action stays until one of its actions is chosen.
    if (!m_chosen) {
        // This close is refused, because reject does the closing itself when there is a cancel
        // action.
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vorn::shell
