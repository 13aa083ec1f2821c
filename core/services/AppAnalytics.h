#pragma once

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

} // namespace vorn
