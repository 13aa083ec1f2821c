#include "shell/app/QtAlertPresenter.h"

#include "shell/app/AlertDialog.h"
#include "shell/app/KeyWindow.h"

namespace vorn::shell {

bool QtAlertPresenter::present(Alert alert) {
    QWidget* window = currentKeyWindow();
    if (!window) {
        return false;
    }
    // A parented dialog opens centred over its window; `open` returns at once, so no
    // nested event loop runs while the alert is up.
    auto* dialog = new AlertDialog(std::move(alert), window);
    dialog->open();
    return true;
}

} // namespace vorn::shell
