#pragma once

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <map>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

namespace vorn::shell {

class WebView;

/// The one persistent web profile that every browser tab shares: cookies, cache and
/// visited links live under the application's own folders (Application Support and
/// Caches), never in the engine's default places. Downloads the engine starts on its own
/// (`<a download>`, attachments, answers it cannot show) are handed to the tab whose
/// page asked and always cancelled, so the engine itself never writes a downloaded file.
/// Made once in main (or by a test) and outlives every tab. GUI thread.
class BrowserProfile final : public QObject {
    Q_OBJECT

public:
    /// A profile storing under `storage` (cookies, local storage) and `cache` (the HTTP cache).
    BrowserProfile(const std::filesystem::path& storage, const std::filesystem::path& cache, QObject* parent = nullptr);
    /// The folders under `Paths::applicationSupport()` and `Paths::caches()`.
    explicit BrowserProfile(QObject* parent = nullptr);
    ~BrowserProfile() override;

    [[nodiscard]] QWebEngineProfile* profile() const { return m_profile; }

    /// For the settings screen.
    void clearHttpCache();
    void clearAllCookies();
    void clearAllVisitedLinks();
    /// What pages stored for themselves (local storage, IndexedDB) cannot be removed while
    /// the engine runs: it goes when the profile is next made.
    void clearSiteDataAtNextStart();

    /// A tab announces its page so that the downloads of that page reach it; called by
    /// `WebView` itself.
    void registerTab(QWebEnginePage* page, WebView* tab);
    void unregisterTab(QWebEnginePage* page);

private:
    void routeDownload(QWebEngineDownloadRequest* download);

    std::filesystem::path m_storage;
    QWebEngineProfile* m_profile = nullptr;
    std::map<QWebEnginePage*, QPointer<WebView>> m_tabs;
};

} // namespace vorn::shell
