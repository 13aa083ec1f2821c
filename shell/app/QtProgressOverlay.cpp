/*
 * Keeps at most one busy dialog: the first show builds it, later ones only change its text, and
 * dismiss lets it close. The dialog deletes itself on closing, and the QPointer also turns null if
 * the parent window takes the dialog down with it, so the next show builds a new one.
 */
#include "shell/app/QtProgressOverlay.h"

#include "shell/app/KeyWindow.h"
#include "shell/app/ProgressOverlayStyle.h"
#include "shell/app/Theme.h"

#include <QCloseEvent>

namespace vorn::shell {
namespace {

// A progress dialog that only its owner closes: the work it stands for cannot be cancelled.
class BusyDialog final : public QProgressDialog {
public:
    explicit BusyDialog(QWidget* parent) : QProgressDialog(parent) {}

    void finish() {
        // Must be set before close(), since closeEvent and reject turn down any request made while
        // it is false.
        m_finished = true;
        close();
    }

    void reject() override {
        if (m_finished) {
            QProgressDialog::reject();
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_finished) {
            QProgressDialog::closeEvent(event);
        } else {
            event->ignore();
        }
    }

private:
    bool m_finished = false;
};

} // namespace

QtProgressOverlay::~QtProgressOverlay() {
    dismiss();
}

void QtProgressOverlay::show(const std::string& status) {
    if (!m_dialog) {
        auto* dialog = new BusyDialog(currentKeyWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
        dialog->setCancelButton(nullptr);
        // An equal minimum and maximum of 0 makes the bar run without an end.
        dialog->setRange(0, 0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->setMinimumWidth(240);
        // The style is read only when the dialog is built; a change made while it is up shows from
        // the next dialog on.
        if (defaultProgressOverlayStyle() == ProgressOverlayStyle::dark) {
            dialog->setPalette(Theme::darkPalette());
        }
        m_dialog = dialog;
    }
    m_dialog->setLabelText(QString::fromStdString(status));
    m_dialog->show();
}

void QtProgressOverlay::dismiss() {
    // The cast holds because show stores nothing but a BusyDialog here. The pointer is cleared
    // before closing, so a later show cannot pick up the dialog that is on its way out.
    if (auto* dialog = static_cast<BusyDialog*>(m_dialog.data())) {
        m_dialog.clear();
        dialog->finish();
    }
}

} // namespace vorn::shell
