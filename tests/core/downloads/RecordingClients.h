#pragma once

#include "core/app/Alert.h"
#include "core/app/Analytics.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

/// Keeps every event sent, for checks. Installed for the test's lifetime.
class RecordingAnalytics final : public Analytics {
public:
    void track(std::string_view event, const nlohmann::json& properties) override {
        events.emplace_back(std::string(event), properties);
    }
    void registerSuperProperties(const nlohmann::json&) override {}

    std::vector<std::pair<std::string, nlohmann::json>> events;
};

/// Keeps every alert presented instead of showing it.
class RecordingPresenter final : public AlertPresenter {
public:
    bool present(Alert alert) override {
        alerts.push_back(std::move(alert));
        return true;
    }

    std::vector<Alert> alerts;
};

/// Installs both recorders; the presenter is removed again at the end (the analytics
/// client stays installed, since there is always one).
struct RecordingClients {
    RecordingClients() {
        Analytics::install(analytics);
        AlertPresenter::install(presenter);
    }
    ~RecordingClients() { AlertPresenter::install(nullptr); }
    RecordingClients(const RecordingClients&) = delete;
    RecordingClients& operator=(const RecordingClients&) = delete;

    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

} // namespace vorn::test
