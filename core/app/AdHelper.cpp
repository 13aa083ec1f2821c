/*
 * Runs two ad slots behind one consent gate. Consent is tried twice, at once from the stored state
 * and again after the update and its form, and whichever attempt first finds ads allowed starts
 * the client and fills both slots. Each show call checks its slot's timer before the ad itself,
 * and an empty slot starts a load instead of showing. The delegates close the circle: showing
 * pushes the timer forward, while dismissal or failure loads the next ad.
 */
#include "core/app/AdHelper.h"

#include "core/foundation/Debug.h"

#include <cmath>
#include <sstream>

namespace vorn {

// The constructor is private, so `make_shared` cannot reach it. Shared ownership is required
// because the callbacks are built from `weak_from_this()`.
std::shared_ptr<AdHelper> AdHelper::create(Dependencies dependencies) {
    return std::shared_ptr<AdHelper>(new AdHelper(std::move(dependencies)));
}

AdHelper::AdHelper(Dependencies dependencies) : m_dependencies(std::move(dependencies)) {}

// Cannot move into the constructor, where `weak_from_this()` is still empty and each callback
// would do nothing.
void AdHelper::setup() {
    const auto weak = weak_from_this();
    // Binds a loader to a weak reference. The delegates are members, so a strong one would form a
    // cycle and keep the helper alive.
    const auto reload = [weak](void (AdHelper::*load)()) {
        return [weak, load] {
            if (auto self = weak.lock()) {
                ((*self).*load)();
            }
        };
    };
    m_interstitialDelegate->onDismiss = reload(&AdHelper::loadInterstitial);
    m_interstitialDelegate->onFail = reload(&AdHelper::loadInterstitial);
    m_interstitialDelegate->onShow = [weak] {
        if (auto self = weak.lock()) {
            self->m_dependencies.settings.set(SettingsKey::interstitialAdTimer, INTERSTITIAL_RESET);
        }
    };
    m_appOpenDelegate->onDismiss = reload(&AdHelper::loadAppOpenAd);
    m_appOpenDelegate->onFail = reload(&AdHelper::loadAppOpenAd);
    m_appOpenDelegate->onShow = [weak] {
        if (auto self = weak.lock()) {
            const SettingsDate next = self->m_dependencies.now() + APP_OPEN_PAUSE;
            self->m_dependencies.settings.set(SettingsKey::appOpenAdTimer, next);
        }
    };
    start();
}

void AdHelper::start() {
    m_dependencies.consent.requestInfoUpdate([weak = weak_from_this()](const std::optional<std::string>& error) {
        if (auto self = weak.lock()) {
            self->handleConsentUpdate(error);
        }
    });
    // Consent given in an earlier run lets ads start without waiting for the update.
    startAdsIfAllowed();
}

void AdHelper::handleConsentUpdate(const std::optional<std::string>& error) {
    // An unset `hasWindow` counts as having a window, here and in both show methods.
    if (m_dependencies.hasWindow && !m_dependencies.hasWindow()) {
        return;
    }
    if (error) {
        Debug::log("Error: " + *error);
        return;
    }
    m_dependencies.consent.loadAndPresentFormIfRequired([weak = weak_from_this()](const auto& formError) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (formError) {
            Debug::log("Error: " + *formError);
            return;
        }
        self->startAdsIfAllowed();
    });
}

void AdHelper::startAdsIfAllowed() {
    if (!m_dependencies.consent.canRequestAds() || m_isInitialized) {
        return;
    }
    m_dependencies.ads.start();
    // Set before the loads, which return early while it is false; it also turns the second consent
    // path into a no-op.
    m_isInitialized = true;
    loadInterstitial();
    loadAppOpenAd();
}

void AdHelper::loadInterstitial() {
    if (!m_isInitialized) {
        return;
    }
    // The slot stays empty until the load succeeds. A failed load is not repeated here; the next
    // show call that gets past its timer tries again.
    m_interstitialAd.reset();
    m_dependencies.ads.load(m_dependencies.interstitialAdUnit,
                            [weak = weak_from_this()](std::shared_ptr<FullScreenAd> ad, const auto& error) {
                                auto self = weak.lock();
                                if (!self || error || !ad) {
                                    return;
                                }
                                self->m_interstitialAd = std::move(ad);
                                self->m_interstitialAd->setDelegate(self->m_interstitialDelegate);
                            });
}

void AdHelper::loadAppOpenAd() {
    if (!m_isInitialized) {
        return;
    }
    m_appOpenAd.reset();
    m_dependencies.ads.load(m_dependencies.appOpenAdUnit,
                            [weak = weak_from_this()](std::shared_ptr<FullScreenAd> ad, const auto& error) {
                                auto self = weak.lock();
                                if (!self || error || !ad) {
                                    return;
                                }
                                self->m_appOpenAdLoadTime = self->m_dependencies.now();
                                self->m_appOpenAd = std::move(ad);
                                self->m_appOpenAd->setDelegate(self->m_appOpenDelegate);
                            });
}

bool AdHelper::showInterstitialIfReady() {
    if (!m_isInitialized) {
        return false;
    }
    auto& settings = m_dependencies.settings;
    // From 3, the first two calls store 2 and 1 and return false; the third stores 0 and goes on
    // to the ad. With no ad loaded the timer stays at 0, so the next call tries again without
    // counting.
    if (const auto left = settings.integer(SettingsKey::interstitialAdTimer); left > 0) {
        settings.set(SettingsKey::interstitialAdTimer, left - 1);
        if (left - 1 > 0) {
            Debug::log(std::to_string(left - 1) + " remaning tries before interstitial ad");
            return false;
        }
    }
    if (!m_interstitialAd) {
        loadInterstitial();
        return false;
    }
    if (!m_dependencies.hasWindow || m_dependencies.hasWindow()) {
        m_interstitialAd->present();
    }
    return true;
}

bool AdHelper::showAppOpenAdIfReady() {
    if (!m_isInitialized) {
        return false;
    }
    // One reading serves both the timer and the age check. After an ad shown at 12:00:00, a call
    // at 12:02:30 logs 30 seconds and one at 12:03:00 passes.
    const auto now = m_dependencies.now();
    // A timer that cannot be read has passed: the launch always writes one, so only a
    // hand-edited store lacks it, and waiting for ever would be the worse reading.
    if (const auto timer = m_dependencies.settings.date(SettingsKey::appOpenAdTimer); timer && *timer > now) {
        const double seconds = std::chrono::duration<double>(*timer - now).count();
        std::ostringstream text;
        text << seconds << " seconds remaining before app open ad";
        Debug::log(text.str());
        return false;
    }
    if (!m_appOpenAd) {
        loadAppOpenAd();
        return false;
    }
    // An ad aged exactly 14,400 seconds still shows; an older one is dropped by the reload.
    if (m_appOpenAdLoadTime && now - *m_appOpenAdLoadTime > APP_OPEN_MAX_AGE) {
        loadAppOpenAd();
        return false;
    }
    if (!m_dependencies.hasWindow || m_dependencies.hasWindow()) {
        m_appOpenAd->present();
    }
    return true;
}

} // namespace vorn
