#pragma once

#include "core/foundation/Queue.h"

#include <string>

namespace vorn::shell {

/// The main queue inside the application: work runs on Qt's event loop in the GUI thread.
class QtMainQueue final : public Queue {
public:
    void async(std::function<void()> work) override;
    [[nodiscard]] bool isCurrent() const override;
    [[nodiscard]] const std::string& label() const override;

private:
    std::string m_label{"main"};
};

} // namespace vorn::shell
