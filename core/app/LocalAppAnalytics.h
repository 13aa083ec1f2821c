#pragma once

#include "core/app/EventLog.h"
#include "core/services/AppAnalytics.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

/// App analytics that stays on the machine: each user property set becomes one line of
/// the event log ("value" null when cleared). It logs nothing of its own, whatever the
/// level. Main queue.
class LocalAppAnalytics final : public AppAnalytics {
public:
    explicit LocalAppAnalytics(std::shared_ptr<EventLog> log);

    void configure() override {}
    void setLogLevel(AppAnalyticsLogLevel) override {}
    void setUserProperty(std::string_view name, const std::optional<std::string>& value) override;

private:
    std::shared_ptr<EventLog> m_log;
};

} // namespace vorn
