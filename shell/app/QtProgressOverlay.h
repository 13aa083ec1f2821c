#pragma once

#include "core/services/ProgressOverlay.h"

#include <QPointer>
#include <QProgressDialog>

namespace vorn::shell {

/// The busy dialog of the progress overlay: window-modal over the key window, an
/// endless bar, the status text, no cancel button, and neither Escape nor closing the
/// window ends it; only `dismiss` does. Its look follows `defaultProgressOverlayStyle`.
/// GUI thread.
class QtProgressOverlay final : public ProgressOverlay {
public:
    ~QtProgressOverlay() override;

    void show(const std::string& status) override;
    void dismiss() override;

    /// The dialog while the overlay is shown, for tests.
    [[nodiscard]] QProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<QProgressDialog> m_dialog;
};

} // namespace vorn::shell
