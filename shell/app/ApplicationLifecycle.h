#pragma once

#include "core/app/AdHelper.h"
#include "core/app/AppDelegate.h"
#include "core/app/LocalAdClients.h"
#include "core/app/ReviewHelper.h"
#include "core/app/Engine.h"
#include "shell/app/ReviewCards.h"
#include "shell/app/ScreenSaverInhibitor.h"
#include "shell/app/WindowLifecycle.h"

#include <QPointer>

#include <memory>

namespace vorn::shell {

/// What the application does as its window comes into view and leaves it: the ads and
/// the review prompt with their local clients, the screen-saver inhibitor, and the
/// window's visibility turned into activation and resignation. Made once in main, before
/// the launch; lives for the whole run. GUI thread.
class ApplicationLifecycle {
public:
    ApplicationLifecycle(Engine& engine, std::shared_ptr<EventLog> eventLog);

    /// Puts the activation and resignation steps into the launch's services, and the
    /// interstitial into the download manager's hooks.
    void wire(AppServices& services);
    /// Follows `window` from now on; its first showing is the first activation.
    void attach(QWidget* window, std::shared_ptr<AppDelegate> delegate);
    /// The quit hides the window and saves by itself: nothing more is reported.
    void stop();

    [[nodiscard]] ScreenSaverInhibitor& inhibitor() { return m_inhibitor; }
    [[nodiscard]] AdHelper& ads() { return *m_ads; }

private:
    Engine& m_engine;
    LocalConsentClient m_consent;
    LocalAdClient m_adClient;
    std::shared_ptr<AdHelper> m_ads;
    std::unique_ptr<BrowserReviewRequester> m_reviewPage;
    AlertCardReviewPresenter m_reviewCards;
    std::unique_ptr<ReviewHelper> m_review;
    ScreenSaverInhibitor m_inhibitor;
    QPointer<QWidget> m_window;
    std::unique_ptr<WindowLifecycle> m_windowLifecycle;
};

} // namespace vorn::shell
