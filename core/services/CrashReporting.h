#pragma once

#include <string_view>
#include <vector>

namespace vorn {

enum class CrashReportingService { usageAnalytics, crashReports };

/// The crash and usage reporting client. Main queue.
class CrashReporting {
public:
    virtual ~CrashReporting() = default;
    /// Starts reporting for the application `secret` (empty in builds without one).
    virtual void start(std::string_view secret, const std::vector<CrashReportingService>& services) = 0;
};

} // namespace vorn
