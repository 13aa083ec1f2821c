#pragma once

#include "core/app/EventLog.h"
#include "core/services/ProductAnalytics.h"
#include "core/foundation/Timer.h"

#include <memory>
#include <mutex>

namespace vorn {

/// Product analytics that stays on the machine: each event becomes one line of the
/// event log (its name, its properties over the super properties, the time), written
/// out every flush interval and on `flush`. Any thread; the interval's flush runs on a
/// serial queue of its own.
class LocalAnalytics final : public ProductAnalytics {
public:
    explicit LocalAnalytics(std::shared_ptr<EventLog> log);
    ~LocalAnalytics() override;

    void initialize(std::string_view token, const ProductAnalyticsOptions& options) override;
    void flush() override;
    void track(std::string_view event, const nlohmann::json& properties = nlohmann::json::object()) override;
    void registerSuperProperties(const nlohmann::json& properties) override;

private:
    std::shared_ptr<EventLog> m_log;
    QueuePtr m_queue;
    std::mutex m_mutex;
    nlohmann::json m_superProperties = nlohmann::json::object();
    Timer m_flushTimer;
};

} // namespace vorn
