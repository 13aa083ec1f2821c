#pragma once

#include "core/app/EventLog.h"
#include "core/services/CrashReporting.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vorn {

/// Reporting that stays on the machine: it records its start, with the services asked
/// for, in the event log. The secret is never written down. Main queue.
class LocalCrashReporting final : public CrashReporting {
public:
    explicit LocalCrashReporting(std::shared_ptr<EventLog> log);
    void start(std::string_view secret, const std::vector<CrashReportingService>& services) override;

private:
    std::shared_ptr<EventLog> m_log;
};

} // namespace vorn
