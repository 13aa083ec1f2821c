#pragma once

#include "core/services/Alert.h"

namespace vorn::shell {

/// Shows core's alerts as dialogs modal to the key window (`currentKeyWindow`), in the
/// dark look unless the alert keeps the system's. Without a key window nothing is
/// shown and `present` returns false. GUI thread.
class QtAlertPresenter final : public AlertPresenter {
public:
    bool present(Alert alert) override;
};

} // namespace vorn::shell
