/*
 * Writes one start line to the event log, listing the requested services by name and only whether
 * a secret was given.
 */
#include "core/app/LocalCrashReporting.h"

namespace vorn {

LocalCrashReporting::LocalCrashReporting(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}

void LocalCrashReporting::start(std::string_view secret, const std::vector<CrashReportingService>& services) {
    // Starting from an array, not null, makes an empty service list appear as [].
    auto names = nlohmann::json::array();
    for (const auto service : services) {
        names.push_back(service == CrashReportingService::usageAnalytics ? "usage-analytics" : "crash-reports");
    }
    m_log->write({{"client", "crash-reporting"},
                  {"event", "start"},
                  {"services", std::move(names)},
                  {"secretConfigured", !secret.empty()}});
}

} // namespace vorn
