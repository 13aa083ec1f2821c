/*
 * Merges each event's properties over a shared set of super properties and appends the result to
 * an event log, which a repeating timer, `flush` and the destructor write out.
 */
#include "core/app/LocalAnalytics.h"

namespace vorn {

LocalAnalytics::LocalAnalytics(std::shared_ptr<EventLog> log)
    : m_log(std::move(log)), m_queue(Queue::makeSerial("analytics")) {}

LocalAnalytics::~LocalAnalytics() {
    m_flushTimer.cancel();
    m_log->flush();
}

void LocalAnalytics::initialize(std::string_view, const ProductAnalyticsOptions& options) {
    // The token would name the project on a server; nothing is sent anywhere, so it is
    // neither used nor written down.
    std::weak_ptr<EventLog> log = m_log;
    // The timer's block holds the log weakly, so a timer left running cannot keep the log alive.
    auto timer = Timer::repeating(m_queue, options.flushInterval, [log] {
        if (auto target = log.lock()) {
            target->flush();
        }
    });
    std::lock_guard lock(m_mutex);
    m_flushTimer = std::move(timer);
}

void LocalAnalytics::flush() {
    m_log->flush();
}

void LocalAnalytics::track(std::string_view event, const nlohmann::json& properties) {
    nlohmann::json merged;
    {
        // Only the copy is taken under the lock; the append runs without it. With
        // {"plan":1,"tab":2} registered, {"tab":3} is logged as {"plan":1,"tab":3}.
        std::lock_guard lock(m_mutex);
        merged = m_superProperties;
    }
    if (properties.is_object()) {
        merged.update(properties);
    }
    m_log->append({{"client", "product-analytics"}, {"event", event}, {"properties", std::move(merged)}});
}

void LocalAnalytics::registerSuperProperties(const nlohmann::json& properties) {
    if (!properties.is_object()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_superProperties.update(properties);
}

} // namespace vorn
