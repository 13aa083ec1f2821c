/*
 * Records what the code under test asks of its services, for the test to read later. Each recorder
 * guards its list with its own mutex and returns copies, so calls may come from other threads
 * while a test holds an earlier result.
 */
#include "tests/support/RecordingServices.h"

#include <stdexcept>

namespace vorn::test {

bool RecordingAlertPresenter::present(Alert alert) {
    std::lock_guard lock(m_mutex);
    m_alerts.push_back(std::move(alert));
    return true;
}

std::vector<Alert> RecordingAlertPresenter::alerts() const {
    std::lock_guard lock(m_mutex);
    return m_alerts;
}

void RecordingAlertPresenter::answerLast(const std::string& title, const std::vector<std::string>& fieldTexts) {
    // The alert is copied out and the lock released before the handler runs, because a handler may
    // present another alert, which takes the same mutex.
    Alert alert;
    {
        std::lock_guard lock(m_mutex);
        if (m_alerts.empty()) {
            throw std::logic_error("no alert to answer");
        }
        alert = m_alerts.back();
    }
    for (const auto& action : alert.actions) {
        // The first action with this title wins. One without a handler counts as answered; a title
        // that is not found throws.
        if (action.title == title) {
            if (action.handler) {
                action.handler(fieldTexts);
            }
            return;
        }
    }
    throw std::logic_error("the alert has no action " + title);
}

void RecordingAnalytics::track(std::string_view event, const nlohmann::json& properties) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(Event{std::string(event), properties});
}

std::vector<RecordingAnalytics::Event> RecordingAnalytics::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<RecordingAnalytics::Event> RecordingAnalytics::events(std::string_view name) const {
    std::vector<Event> matching;
    // `events()` returns a copy made under the lock, so moving items out of it leaves the record
    // whole.
    for (auto& event : events()) {
        if (event.name == name) {
            matching.push_back(std::move(event));
        }
    }
    return matching;
}

void RecordingProgressOverlay::show(const std::string& status) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back("show:" + status);
    m_shown = true;
}

void RecordingProgressOverlay::dismiss() {
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("dismiss");
    m_shown = false;
}

std::vector<std::string> RecordingProgressOverlay::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool RecordingProgressOverlay::shown() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

} // namespace vorn::test
