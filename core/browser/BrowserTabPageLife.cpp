/*
 * Holds the state of one tab's page and decides what follows from the engine's events. Set-up
 * comes first and seeds the last history URL, against which finished loads are compared before a
 * visit is recorded. URL changes update the current URL and report stale images, and reloads start
 * from that same URL. The ad rules are looked up asynchronously, and the answer is checked against
 * the state again when it arrives on the main queue.
 */
#include "core/browser/BrowserTabPageLife.h"

#include "core/browser/HostClasses.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Settings.h"
#include "core/foundation/SettingsKeys.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"
#include "core/foundation/Uuid.h"

namespace vorn {

// The shared pointer holds this object's address and is owned only here, so weak copies of it
// expire with the object. That address stays right because the class cannot be copied or moved.
BrowserTabPageLife::BrowserTabPageLife(DeviceIdiom idiom)
    : m_idiom(idiom), m_isDesktopMode(idiom == DeviceIdiom::pad), m_self(std::make_shared<BrowserTabPageLife*>(this)) {}

BrowserTabPageLife::~BrowserTabPageLife() = default;

const std::string& BrowserTabPageLife::initialUserAgent() const {
    return m_idiom == DeviceIdiom::pad ? m_desktopUserAgent : m_mobileUserAgent;
}

std::optional<std::string> BrowserTabPageLife::setup(bool restoring, const std::optional<std::string>& url,
                                                     const std::string& startPage) {
    if (restoring) {
        m_lastVisitedUrl.accept(url ? std::optional<PageUrl>(PageUrl::fromText(*url)) : std::nullopt);
        m_needsRefresh = true;
        // Seeding the history URL keeps the later load of the restored page from being recorded as
        // a new visit.
        m_lastHistoryUrl = url;
        return std::nullopt;
    }
    const auto parsed = Url::parse(startPage);
    // The engine shows a URL without a path with "/" added, so that form is the one the
    // first load finishes with; a start page with a path finishes as it is.
    m_lastHistoryUrl = parsed && parsed->path().empty() ? startPage + "/" : startPage;
    if (!parsed) {
        return std::nullopt;
    }
    return startPage;
}

std::optional<std::string> BrowserTabPageLife::reloadTarget(const std::string& startPage) const {
    if (const auto current = m_lastVisitedUrl.value()) {
        return current->text;
    }
    return Url::parse(startPage) ? std::optional<std::string>(startPage) : std::nullopt;
}

StaleImages BrowserTabPageLife::urlChanged(const std::optional<PageUrl>& url) {
    const auto current = m_lastVisitedUrl.value();
    StaleImages stale;
    // Both flags must be worked out before the members below are overwritten. Going from /1 to /2
    // on one host makes the thumbnail stale but not the icon. A change to no URL leaves a present
    // thumbnail valid, but it clears the host, so the next change marks the icon stale.
    stale.thumbnail = !current || (url && url->text != current->text);
    stale.siteIcon = !m_lastFaviconHost || (url && (!url->host || *url->host != *m_lastFaviconHost));
    m_lastFaviconHost = url ? url->host : std::nullopt;
    m_lastVisitedUrl.accept(url);
    return stale;
}

void BrowserTabPageLife::committed(const std::optional<std::string>& urlText) {
    m_lastCommitedUrl = urlText;
}

std::optional<HistoryEntry> BrowserTabPageLife::finished(const std::optional<HistoryItem>& current,
                                                         bool hasForwardItems) {
    if (hasForwardItems || !current) {
        return std::nullopt;
    }
    const std::string& text = current->url.text;
    // Only the last recorded URL is compared, so a reload adds nothing, while visiting A, B and
    // then A again by links gives a new entry for the second A.
    if (m_lastHistoryUrl && *m_lastHistoryUrl == text) {
        return std::nullopt;
    }
    m_lastHistoryUrl = text;
    HistoryEntry entry;
    entry.id = makeUuidString();
    entry.url = text;
    entry.title = current->title;
    if (entry.title.empty()) {
        // An untitled page is listed under its host, or under its full URL when it has no host.
        entry.title = current->url.host ? *current->url.host : text;
    }
    return entry;
}

bool BrowserTabPageLife::wantsSiteIcon(const std::optional<PageUrl>& url) {
    if (!url || HostClasses::isRestricted(*url)) {
        return false;
    }
    const auto parsed = Url::parse(url->text);
    // A text that does not parse cannot be recognised as a download, so it still counts as wanting
    // an icon.
    return !(parsed && isDownloadableFile(*parsed));
}

std::optional<std::string> BrowserTabPageLife::currentUserAgent(const std::string& customUserAgent,
                                                                const std::optional<std::string>& captured) {
    if (!customUserAgent.empty()) {
        return customUserAgent;
    }
    if (captured && !captured->empty()) {
        return captured;
    }
    return std::nullopt;
}

void BrowserTabPageLife::updateAdBlocking(const Settings& settings, ContentRuleListStore& store,
                                          AdBlockingTarget target) {
    const bool wanted = settings.boolean(SettingsKey::blockAds);
    if (wanted == m_blockingAds) {
        return;
    }
    // Set before the answer comes, so that further calls during the look-up return early instead
    // of starting another one.
    m_blockingAds = wanted;
    if (wanted && settings.boolean(SettingsKey::adRulesAvailable)) {
        store.lookUpContentRuleList(AD_RULES_IDENTIFIER,
                                    [weak = std::weak_ptr<BrowserTabPageLife*>(m_self), target](auto list, auto error) {
                                        // The hop to the main queue comes before the weak pointer
                                        // is locked, so the object is checked and used on the
                                        // queue it belongs to.
                                        Queue::main()->async([weak, target, list, error] {
                                            const auto self = weak.lock();
                                            if (!self) {
                                                return;
                                            }
                                            BrowserTabPageLife& life = **self;
                                            if (error || !list) {
                                                Debug::log(std::string(AD_RULES_LOOKUP_FAILED) +
                                                           (error ? error->description : std::string("no list")));
                                                if (target.removeAllLists) {
                                                    target.removeAllLists();
                                                }
                                                // Turned off again so that the next call sees a
                                                // difference from the setting and repeats the
                                                // look-up.
                                                life.m_blockingAds = false;
                                                return;
                                            }
                                            // The setting may have been turned off while the
                                            // look-up ran; the list is then dropped, as adding it
                                            // would block ads against the setting.
                                            if (life.m_blockingAds && target.addList) {
                                                target.addList(list);
                                            }
                                        });
                                    });
        return;
    }
    if (target.removeAllLists) {
        target.removeAllLists();
    }
    // Also reached when blocking is wanted but the rules are not available yet; leaving the flag
    // off lets a later call try again once they are.
    m_blockingAds = false;
}

} // namespace vorn
