#pragma once

#include "core/services/Analytics.h"
#include "core/foundation/Settings.h"

#include <functional>
#include <memory>
#include <string>

namespace vorn {

/// The way to the application's review page, present only in builds that name one.
class ReviewRequester {
public:
    virtual ~ReviewRequester() = default;
    virtual void requestReview() = 0;
};

/// Shows the review card: its two actions and what happens when it is closed otherwise.
class ReviewCardPresenter {
public:
    struct Card {
        std::string rateTitle;
        std::string notNowTitle;
        std::function<void()> onRate;
        std::function<void()> onNotNow;
        /// Runs when the card closes without an action (Escape, a click outside).
        std::function<void()> onDismiss;
    };
    virtual ~ReviewCardPresenter() = default;
    /// Presents `card` over the application's window; nothing without a window.
    virtual void present(Card card) = 0;
};

/// Asks the user, at growing intervals, to rate the application: its own card until the
/// user once chose "Rate", then the review page directly. Due when more than (tries + 3)
/// days passed since "lastAskReviewDate", tries counting up to 7. Main queue.
class ReviewHelper {
public:
    struct Dependencies {
        Settings& settings;
        Analytics& analytics;
        /// None in builds without a review page: nothing is shown, the counters still advance.
        ReviewRequester* requester = nullptr;
        ReviewCardPresenter& cards;
        std::function<SettingsDate()> now = [] { return std::chrono::system_clock::now(); };
    };

    static constexpr std::int64_t MAX_TRIES = 7;

    explicit ReviewHelper(Dependencies dependencies);

    /// Shows the card or the review page when due, and then advances the counters.
    void askForReviewIfNeeded();
    /// The card's "Rate": the review page, "Rate Ok", and no card from now on.
    void rateNow();
    /// The card's "Not now", or the card closed otherwise: "Rate Dismiss".
    void rateDismissed();

private:
    Dependencies m_dependencies;
};

} // namespace vorn
