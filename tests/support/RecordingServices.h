#pragma once

#include "core/services/Alert.h"
#include "core/services/Analytics.h"
#include "core/services/ProgressOverlay.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace vorn::test {

/// Keeps every alert presented; a test answers one by calling an action's handler.
class RecordingAlertPresenter final : public AlertPresenter {
public:
    bool present(Alert alert) override;
    [[nodiscard]] std::vector<Alert> alerts() const;
    /// Runs the action titled `title` of the last alert with `fieldTexts`.
    void answerLast(const std::string& title, const std::vector<std::string>& fieldTexts = {});

private:
    mutable std::mutex m_mutex;
    std::vector<Alert> m_alerts;
};

/// Keeps every analytics event.
class RecordingAnalytics final : public Analytics {
public:
    struct Event {
        std::string name;
        nlohmann::json properties;
    };
    void track(std::string_view event, const nlohmann::json& properties) override;
    void registerSuperProperties(const nlohmann::json&) override {}
    [[nodiscard]] std::vector<Event> events() const;
    [[nodiscard]] std::vector<Event> events(std::string_view name) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

/// Keeps what the progress overlay was told: "show:<status>" and "dismiss", in order.
class RecordingProgressOverlay final : public ProgressOverlay {
public:
    void show(const std::string& status) override;
    void dismiss() override;
    [[nodiscard]] std::vector<std::string> calls() const;
    [[nodiscard]] bool shown() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    bool m_shown = false;
};

} // namespace vorn::test
