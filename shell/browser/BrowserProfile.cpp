/*
 * Sets up the web engine's profile on the given folders and passes each download the engine starts
 * to the tab that owns the page. Tabs enter and leave the page map through `registerTab` and
 * `unregisterTab`, and `routeDownload` looks them up there. Site data is cleared in two steps: a
 * mark is left in the storage folder now, and the constructor acts on it the next time.
 */
#include "shell/browser/BrowserProfile.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "shell/browser/SiteDataRemoval.h"
#include "shell/browser/WebView.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace vorn::shell {
namespace {

QString text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

BrowserProfile::BrowserProfile(const std::filesystem::path& storage, const std::filesystem::path& cache,
                               QObject* parent)
    : QObject(parent), m_storage(storage) {
    // Site data that a clearing marked goes before the engine opens the folder.
    removeMarkedSiteData(storage);
    // A profile with a storage name keeps its data on disk; one made without a name would be off
    // the record.
    m_profile = new QWebEngineProfile(QStringLiteral("vorn"), this);
    m_profile->setPersistentStoragePath(text(storage));
    m_profile->setCachePath(text(cache));
    m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    // Cookies with an expiry date are saved to disk, while session cookies stay in memory.
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    // Every engine download is cancelled; should one ever get through, it lands in the
    // cache, never among the user's files.
    m_profile->setDownloadPath(text(cache / "engine-downloads"));
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &BrowserProfile::routeDownload);
}

BrowserProfile::BrowserProfile(QObject* parent)
    : BrowserProfile(Paths::applicationSupport() / "web", Paths::caches() / "web", parent) {}

// The engine profile is a child object and is deleted with this one; Qt WebEngine requires the
// pages using it to be gone by then.
BrowserProfile::~BrowserProfile() = default;

void BrowserProfile::clearHttpCache() {
    m_profile->clearHttpCache();
}

void BrowserProfile::clearAllCookies() {
    m_profile->cookieStore()->deleteAllCookies();
}

void BrowserProfile::clearAllVisitedLinks() {
    m_profile->clearAllVisitedLinks();
}

void BrowserProfile::clearSiteDataAtNextStart() {
    // A failed mark is only logged, so the stored data then stays and the caller is not told.
    if (!markSiteDataForRemoval(m_storage)) {
        Debug::log("Could not mark the stored site data for removal");
    }
}

void BrowserProfile::registerTab(QWebEnginePage* page, WebView* tab) {
    // Registering a page again replaces its earlier tab.
    m_tabs[page] = tab;
}

void BrowserProfile::unregisterTab(QWebEnginePage* page) {
    // Erasing a page that is not in the map does nothing.
    m_tabs.erase(page);
}

void BrowserProfile::routeDownload(QWebEngineDownloadRequest* download) {
    const auto found = m_tabs.find(download->page());
    // The tab is null both for an unregistered page and for one whose tab was destroyed while
    // still in the map, as the `QPointer` clears itself. Either way nobody can take the download,
    // so it is cancelled.
    WebView* tab = found != m_tabs.end() ? found->second.data() : nullptr;
    if (!tab) {
        Debug::log("A download of a page without a tab was dropped");
        download->cancel();
        return;
    }
    tab->offerEngineDownload(download);
}

} // namespace vorn::shell
