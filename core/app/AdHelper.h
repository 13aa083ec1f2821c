#pragma once

#include "core/app/AdClients.h"
#include "core/services/Analytics.h"
#include "core/foundation/Settings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

/// Full-screen ads at two moments: an interstitial after some download actions, an
/// app-open ad when the application becomes active again. It asks the consent client
/// first, starts the ad client once ads may be requested, keeps one loaded ad in each
/// slot and reloads a slot after its ad showed, failed or grew too old; two settings
/// space the ads out ("interstitialAdTimer" counts eligible actions, "appOpenAdTimer" is
/// the earliest moment for the next app-open ad). Main queue; made with `create`
/// (callbacks hold it weakly).
class AdHelper : public std::enable_shared_from_this<AdHelper> {
public:
    struct Dependencies {
        Settings& settings;
        ConsentClient& consent;
        AdClient& ads;
        /// Whether a window exists to present the consent form and the ads on.
        std::function<bool()> hasWindow;
        std::string interstitialAdUnit;
        std::string appOpenAdUnit;
        std::function<SettingsDate()> now = [] { return std::chrono::system_clock::now(); };
    };

    /// Eligible actions between two interstitial ads.
    static constexpr std::int64_t INTERSTITIAL_RESET = 3;
    /// The pause after an app-open ad showed.
    static constexpr std::chrono::minutes APP_OPEN_PAUSE{3};
    /// An app-open ad loaded longer ago than this is reloaded instead of shown.
    static constexpr std::chrono::seconds APP_OPEN_MAX_AGE{14'400};

    [[nodiscard]] static std::shared_ptr<AdHelper> create(Dependencies dependencies);

    /// Installs the slots' callbacks and starts: once per process, on its first activation.
    void setup();
    /// Asks for a consent update and, at once, starts ads when consent already allows them.
    void start();
    /// Starts the ad client and loads both slots when consent allows ads and it has not
    /// started yet.
    void startAdsIfAllowed();
    void loadInterstitial();
    void loadAppOpenAd();
    /// True when it presented an interstitial (or had one ready and no window to show it
    /// on). Counts the action down first; false while actions remain.
    bool showInterstitialIfReady();
    /// True when it presented an app-open ad (or had one due and no window).
    bool showAppOpenAdIfReady();

    [[nodiscard]] bool isInitialized() const { return m_isInitialized; }

private:
    explicit AdHelper(Dependencies dependencies);
    void handleConsentUpdate(const std::optional<std::string>& error);

    Dependencies m_dependencies;
    std::shared_ptr<FullScreenAd> m_interstitialAd;
    std::shared_ptr<FullScreenAd> m_appOpenAd;
    std::shared_ptr<AdDelegate> m_interstitialDelegate = std::make_shared<AdDelegate>();
    std::shared_ptr<AdDelegate> m_appOpenDelegate = std::make_shared<AdDelegate>();
    std::optional<SettingsDate> m_appOpenAdLoadTime;
    bool m_isInitialized = false;
};

} // namespace vorn
