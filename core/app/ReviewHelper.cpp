#include "core/app/ReviewHelper.h"

#include "core/foundation/Localized.h"

#include <algorithm>

namespace vorn {
namespace {

constexpr std::chrono::seconds DAY{86'400};
constexpr std::int64_t FIRST_INTERVAL_DAYS = 3;

} // namespace

ReviewHelper::ReviewHelper(Dependencies dependencies) : m_dependencies(std::move(dependencies)) {}

void ReviewHelper::askForReviewIfNeeded() {
    auto& settings = m_dependencies.settings;
    const auto now = m_dependencies.now();
    const auto last = settings.date(SettingsKey::lastAskReviewDate);
    if (!last) {
        // A date that cannot be read starts the interval again rather than making the
        // prompt due at once.
        settings.set(SettingsKey::lastAskReviewDate, now);
        return;
    }
    // Read within 0 … 7, so a hand-edited huge count cannot overflow the interval.
    const auto tries = std::clamp<std::int64_t>(settings.integer(SettingsKey::askReviewTries), 0, MAX_TRIES);
    if (now - *last <= (tries + FIRST_INTERVAL_DAYS) * DAY) {
        return;
    }
    if (m_dependencies.requester) {
        if (settings.boolean(SettingsKey::didRateApp)) {
            m_dependencies.requester->requestReview();
        } else {
            // The card's three ways out share one answer, so it sends exactly one event.
            auto answered = std::make_shared<bool>(false);
            const auto once = [this, answered](void (ReviewHelper::*action)()) {
                return [this, answered, action] {
                    if (!std::exchange(*answered, true)) {
                        (this->*action)();
                    }
                };
            };
            m_dependencies.cards.present({.rateTitle = std::string(Localized::rate()),
                                          .notNowTitle = std::string(Localized::notNow()),
                                          .onRate = once(&ReviewHelper::rateNow),
                                          .onNotNow = once(&ReviewHelper::rateDismissed),
                                          .onDismiss = once(&ReviewHelper::rateDismissed)});
        }
    }
    settings.set(SettingsKey::askReviewTries, std::min(tries, MAX_TRIES - 1) + 1);
    settings.set(SettingsKey::lastAskReviewDate, now);
}

void ReviewHelper::rateNow() {
    if (m_dependencies.requester) {
        m_dependencies.requester->requestReview();
    }
    m_dependencies.analytics.track("Rate Ok");
    m_dependencies.settings.set(SettingsKey::didRateApp, true);
}

void ReviewHelper::rateDismissed() {
    m_dependencies.analytics.track("Rate Dismiss");
}

} // namespace vorn
