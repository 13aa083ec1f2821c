/*
 * Writes one log line per property set, turning an absent value into an explicit JSON null so that
 * clearing stays visible.
 */
#include "core/app/LocalAppAnalytics.h"

namespace vorn {

LocalAppAnalytics::LocalAppAnalytics(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}

void LocalAppAnalytics::setUserProperty(std::string_view name, const std::optional<std::string>& value) {
    m_log->write({{"client", "app-analytics"},
                  {"userProperty", name},
                  {"value", value ? nlohmann::json(*value) : nlohmann::json(nullptr)}});
}

} // namespace vorn
