#pragma once

#include "core/app/EventLog.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

enum class AppAnalyticsLogLevel { debug, info, warning, error };

/// The app-analytics client: configured once, then given user properties. Main queue.
class AppAnalytics {
public:
    virtual ~AppAnalytics() = default;
    /// Configures the client's default application.
    virtual void configure() = 0;
    virtual void setLogLevel(AppAnalyticsLogLevel level) = 0;
    /// Sets the user property `name`; no value clears it.
    virtual void setUserProperty(std::string_view name, const std::optional<std::string>& value) = 0;
};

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
