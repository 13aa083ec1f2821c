/*
 * Connects the window's visibility, the launch's steps and the objects that act on them. The
 * constructor makes the ad helper, wire fills the service hooks and makes the review helper,
 * attach starts to follow the window, and stop ends that. The hooks capture this object, so it has
 * to outlive the services and the engine's use of them.
 */
#include "shell/app/ApplicationLifecycle.h"

#include "BuildConfig.h"

#include <QWidget>
#include <QWindow>

namespace vorn::shell {

// Members are built in the order of their declaration, so the consent and ad clients exist before
// the ad helper is given them. The lambdas look m_window up when called and so see the window that
// attach sets later.
ApplicationLifecycle::ApplicationLifecycle(Engine& engine, std::shared_ptr<EventLog> eventLog)
    : m_engine(engine), m_adClient(std::move(eventLog)),
      m_ads(AdHelper::create({.settings = engine.settings(),
                              .consent = m_consent,
                              .ads = m_adClient,
                              .hasWindow = [this] { return !m_window.isNull(); },
                              .interstitialAdUnit = build::AD_UNIT_INTERSTITIAL,
                              .appOpenAdUnit = build::AD_UNIT_APP_OPEN})),
      m_reviewCards([this] { return m_window.data(); }) {
    // With an empty address m_reviewPage stays null, and wire passes that null on as the
    // requester.
    if (const QString page = QString::fromUtf8(build::REVIEW_URL); !page.isEmpty()) {
        m_reviewPage = std::make_unique<BrowserReviewRequester>(QUrl(page));
    }
}

void ApplicationLifecycle::wire(AppServices& services) {
    // The client the launch installs; the shared one is still the silent stand-in here.
    Analytics& analytics =
        services.productAnalytics ? static_cast<Analytics&>(*services.productAnalytics) : *Analytics::shared();
    // Made here and not in the constructor because it needs the settings and analytics of the
    // launch; services.settings must be set by now.
    m_review = std::make_unique<ReviewHelper>(ReviewHelper::Dependencies{.settings = *services.settings,
                                                                         .analytics = analytics,
                                                                         .requester = m_reviewPage.get(),
                                                                         .cards = m_reviewCards});
    auto& steps = services.lifecycle;
    steps.setupAds = [this] { m_ads->setup(); };
    steps.showAppOpenAdIfReady = [this] { return m_ads->showAppOpenAdIfReady(); };
    steps.askForReviewIfNeeded = [this] { m_review->askForReviewIfNeeded(); };
    steps.moveDownloadsToForeground = [this] { m_engine.downloadManager().moveToForeground(); };
    steps.moveDownloadsToBackground = [this] { m_engine.downloadManager().moveToBackground(); };
    steps.persistAllDownloads = [this] { m_engine.downloadManager().persistAll(); };
    steps.setIdleInhibited = [this](bool on) { m_inhibitor.setSharingOn(on); };
    m_engine.downloadManager().hooks.showInterstitialIfReady = [this] { m_ads->showInterstitialIfReady(); };
}

void ApplicationLifecycle::attach(QWidget* window, std::shared_ptr<AppDelegate> delegate) {
    m_window = window;
    // Without it windowHandle can still be null.
    window->winId(); // makes the native window, whose visibility is followed
    // The lambdas hold the delegate by shared pointer, which keeps it alive as long as
    // m_windowLifecycle exists.
    m_windowLifecycle = std::make_unique<WindowLifecycle>(
        window->windowHandle(), [delegate] { delegate->handleBecomeActive(); },
        [delegate] { delegate->handleWillResignActive(); });
    QObject::connect(m_windowLifecycle.get(), &WindowLifecycle::inViewChanged, &m_inhibitor,
                     &ScreenSaverInhibitor::setWindowInView);
}

// Can be called before attach, when there is no window to stop following. The inhibitor is told
// directly that the window is out of view, without waiting for a signal.
void ApplicationLifecycle::stop() {
    if (m_windowLifecycle) {
        m_windowLifecycle->stop();
    }
    m_inhibitor.setWindowInView(false);
}

} // namespace vorn::shell
