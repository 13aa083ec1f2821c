/*
 * Builds the address field with its loading bar and turns what the user does there into signals.
 * Clicks and typing arrive through Qt connections, while focus changes, Escape and the arrow keys
 * are caught by an event filter on the field. Nothing here decides what the bar shows: the state
 * comes back in through `apply` and `setProgress`.
 */
#include "shell/browser/AddressBar.h"

#include "core/foundation/Localized.h"
#include "shell/app/Icons.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn::shell {
namespace {

/// How long after the focus came in the text is selected.
constexpr int SELECT_ALL_DELAY_MS = 10;
constexpr int PROGRESS_STEPS = 1000;

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

AddressBar::AddressBar(QWidget* parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_reload(new QAction(this)), m_cancel(new QToolButton(this)),
      m_progress(new QProgressBar(this)) {
    m_field->setObjectName(QStringLiteral("addressField"));
    m_field->setPlaceholderText(qt(Localized::search()));
    // The trailing end of the field belongs to the reload action added below.
    m_field->setClearButtonEnabled(false);
    m_field->setAlignment(Qt::AlignCenter);
    // Clicked, Ctrl+L or F6: never the window's first focus, which would start editing
    // before the page has an address.
    m_field->setFocusPolicy(Qt::ClickFocus);
    // Focus and key events go to the field, not to this widget, so without the filter
    // `eventFilter` would never see them.
    m_field->installEventFilter(this);

    m_reload->setObjectName(QStringLiteral("reloadAction"));
    m_reload->setIcon(Icons::named("arrow.clockwise"));
    m_reload->setToolTip(qt(Localized::refresh()));
    m_field->addAction(m_reload, QLineEdit::TrailingPosition);

    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setText(qt(Localized::cancel()));
    m_cancel->setAutoRaise(true);
    // Without focus of its own, a click on the button does not pull the focus out of the field, so
    // `cancelled` is not preceded by an `editingEnded` from that click.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setVisible(false);

    m_progress->setObjectName(QStringLiteral("loadingBar"));
    m_progress->setRange(0, PROGRESS_STEPS);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progress->setVisible(false);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 6, 8, 4);
    // The stretch of 1 gives the field all spare width, so it grows into the button's place when
    // Cancel is hidden.
    row->addWidget(m_field, 1);
    row->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(m_progress);

    // `textEdited` fires for the user's typing only, not for `setText`, so `apply` cannot set off
    // another round of editing signals.
    connect(m_field, &QLineEdit::textEdited, this, &AddressBar::textEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &AddressBar::committed);
    connect(m_reload, &QAction::triggered, this, &AddressBar::reloadRequested);
    connect(m_cancel, &QToolButton::clicked, this, &AddressBar::cancelled);
}

void AddressBar::apply(const AddressBarModel& model) {
    const QString text = qt(model.text());
    // Setting the text moves the cursor to its end and drops the selection and undo history, so a
    // text that is already shown is left alone. Otherwise typing in the middle of a word would
    // throw the cursor to the end.
    if (m_field->text() != text) {
        m_field->setText(text);
    }
    m_field->setAlignment(model.alignment() == AddressBarAlignment::centred ? Qt::AlignCenter
                                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    m_cancel->setVisible(model.cancelVisible());
    m_reload->setVisible(model.reloadVisible());
}

void AddressBar::setProgress(double progress) {
    // A finished load also resets the value, so the next one does not appear with the old length.
    // Below 1 the fraction is scaled to the bar's steps: 0.25 becomes 250 of 1000.
    if (progress >= 1.0) {
        m_progress->setVisible(false);
        m_progress->setValue(0);
        return;
    }
    m_progress->setVisible(true);
    m_progress->setValue(static_cast<int>(progress * PROGRESS_STEPS));
}

void AddressBar::selectAllSoon() {
    // The field is the timer's context object, so the call is dropped if the field is destroyed
    // first. The focus is checked again because it may have moved on during the delay.
    QTimer::singleShot(SELECT_ALL_DELAY_MS, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field && field->hasFocus()) {
            field->selectAll();
        }
    });
}

bool AddressBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // A filter runs before the watched widget handles the event, so listeners hear this
            // before the field has reacted to its new focus.
            emit editingBegan();
            break;
        case QEvent::FocusOut:
            emit editingEnded();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                emit cancelled();
                // Returning true keeps the key from the field; the arrows below are withheld in
                // the same way, and every other key goes on to normal editing.
                return true;
            }
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                emit highlightMoved(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorn::shell
