#pragma once

#include "core/browser/BrowserTabPageLife.h"
#include "core/browser/BrowserTabPolicy.h"
#include "core/browser/PageUrl.h"
#include "core/foundation/Disposable.h"
#include "core/foundation/Relay.h"
#include "shell/app/AlertDialog.h"

#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QAuthenticator;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEngineView;

namespace vorn {
class ContentRuleListStore;
class ContentRuleSet;
class DownloadManager;
class HistoryEntryStore;
class Settings;
} // namespace vorn

namespace vorn::shell {

class BrowserProfile;
class BrowserTabHost;
class WebViewInterceptor;
class WebViewPage;

/// What every tab works with; wired once by the browser screen (or a test).
struct WebViewServices {
    BrowserProfile* profile = nullptr;
    Settings* settings = nullptr;
    /// Runs the download probes and receives the accepted downloads.
    std::shared_ptr<DownloadManager> downloadManager;
    /// Where the compiled ad rules are looked up.
    std::shared_ptr<ContentRuleListStore> ruleListStore;
    /// Where visits are recorded; none records nothing.
    std::shared_ptr<HistoryEntryStore> history;
    /// A desktop behaves as a pad (desktop user agent, desktop mode).
    DeviceIdiom idiom = DeviceIdiom::pad;
    /// The longest a download probe may take.
    std::chrono::milliseconds probeTimeout = std::chrono::seconds(60);
};

/// One browser tab: a widget holding one web view that it fills. It judges every
/// navigation (a link to a file becomes a download offer after a headers-only probe),
/// turns the engine's own downloads into offers, handles pop-ups, the link menu and HTTP
/// logins, follows the page (progress, back and forward, URL, history, thumbnail and
/// site icon) and applies the ad rules. The browser screen owns it. GUI thread.
class WebView final : public QWidget {
    Q_OBJECT

public:
    explicit WebView(WebViewServices services, QWidget* parent = nullptr);
    ~WebView() override;

    // --- Identity, set by the browser screen before the tab loads anything.
    void setId(std::string id) { m_id = std::move(id); }
    /// The tab's UUID text (upper case); empty until set.
    [[nodiscard]] const std::string& id() const { return m_id; }
    void setOrderNo(std::optional<std::int64_t> orderNo) { m_orderNo = orderNo; }
    [[nodiscard]] std::optional<std::int64_t> orderNo() const { return m_orderNo; }
    /// The browser screen that owns the tab; none makes the tab present nothing.
    void setParentViewController(BrowserTabHost* host) { m_host = host; }
    [[nodiscard]] BrowserTabHost* parentViewController() const { return m_host; }

    // --- Life cycle.
    /// Starts following the page. A new tab (`restoring` false) loads its start page;
    /// a restored one shows `url` and waits, with `needsRefresh` set, until `reloadPage`.
    void setup(bool restoring, const std::optional<std::string>& url);
    /// Stores every value of `lastVisitedUrl` in the tab's record through the host.
    void bindLastVisitedUrl();
    /// Loads `lastVisitedUrl`, else the start page.
    void reloadPage();
    [[nodiscard]] bool needsRefresh() const;
    void setNeedsRefresh(bool needsRefresh);
    /// Takes the tab out of its parent widget (it stays alive).
    void removeFromContainer();
    /// Deletes the thumbnail and site-icon files and stops following the URL.
    void deleteCachedImages();

    // --- Loading and the page.
    void load(const QUrl& url);
    void reload();
    void stop();
    void goBack();
    void goForward();
    /// The page's URL and title as the engine reports them.
    [[nodiscard]] QUrl url() const;
    [[nodiscard]] QString title() const;
    /// The page's own title; empty when it has none (the engine then reports the URL).
    [[nodiscard]] std::string pageTitle() const;
    /// The engine's view (for the browser screen's own page scripts and focus).
    [[nodiscard]] QWebEngineView* webView() const { return m_view; }

    /// Loading progress 0...1.
    [[nodiscard]] const Relay<double>& estimatedProgress() const { return m_estimatedProgress; }
    [[nodiscard]] const Relay<bool>& canGoBack() const { return m_canGoBack; }
    [[nodiscard]] const Relay<bool>& canGoForward() const { return m_canGoForward; }
    /// The tab's current URL; the browser shows and stores it.
    [[nodiscard]] const Relay<std::optional<PageUrl>>& lastVisitedUrl() const;
    /// The URL text of the page last committed; the Referer of downloads.
    [[nodiscard]] std::optional<std::string> lastCommitedUrl() const;

    // --- User agent.
    [[nodiscard]] bool isDesktopMode() const;
    /// The share sheet's desktop and mobile switches set the mode, the matching user agent
    /// and reload.
    void setIsDesktopMode(bool desktopMode);
    [[nodiscard]] const std::string& desktopUserAgent() const;
    [[nodiscard]] const std::string& mobileUserAgent() const;
    /// The user agent this tab sends (request header and `navigator.userAgent`); empty
    /// goes back to the engine's own.
    void setCustomUserAgent(const std::string& userAgent);
    [[nodiscard]] std::string customUserAgent() const;
    /// The user agent that downloads from this tab send: the custom one, else the host's
    /// captured one, else none.
    [[nodiscard]] std::optional<std::string> currentUserAgent() const;

    // --- Media (the browser screen's playing-media check).
    [[nodiscard]] const std::optional<std::string>& lastMediaUrl() const { return m_lastMediaUrl; }
    void setLastMediaUrl(std::optional<std::string> url) { m_lastMediaUrl = std::move(url); }

    // --- Files in Caches, named after the tab's id.
    [[nodiscard]] std::filesystem::path faviconFileUrl() const;
    [[nodiscard]] std::filesystem::path thumbnailFileUrl() const;

    // --- Offers and blocking.
    /// Asks "Download <name>?" with "Download", "Copy URL" and "Cancel". While one prompt of
    /// this tab is open, further offers are dropped (with a log line). Nothing without a host.
    void showDownloadPrompt(const QUrl& url, const std::optional<std::string>& referer,
                            const std::optional<std::string>& fileName, bool embedded);
    /// The open download prompt of this tab, or none.
    [[nodiscard]] AlertDialog* downloadPrompt() const { return m_prompt.data(); }
    /// The open login prompt of this tab, or none.
    [[nodiscard]] AlertDialog* loginPrompt() const { return m_loginPrompt.data(); }
    /// The open link menu of this tab, or none.
    [[nodiscard]] QMenu* linkMenu() const { return m_linkMenu.data(); }
    /// Applies or removes the ad rules to match "blockAds"; runs at every navigation.
    void updateAdBlocking();

    // --- Called by the tab's own page, profile and interceptor.
    /// The page's navigation decision; see WebViewPage.
    bool acceptNavigation(const QUrl& url, int navigationType, bool isMainFrame);
    /// An engine download of this tab's page: cancelled, then offered.
    void offerEngineDownload(QWebEngineDownloadRequest* download);
    /// The rules the interceptor applies; none while blocking is off.
    [[nodiscard]] const std::shared_ptr<const ContentRuleSet>& contentRules() const { return m_contentRules; }

signals:
    /// A page load ended successfully (after the page life has handled it).
    void pageFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectPage();
    void handleUrlChanged(const QUrl& url);
    void handleLoadFinished(bool ok);
    void handleNewWindow(QWebEngineNewWindowRequest& request);
    void handleAuthentication(const QUrl& requestUrl, QAuthenticator* authenticator);
    void refreshNavigationState();
    void updateImages();
    void startProbe(const QUrl& url);
    void loadInTab(const QUrl& url, const std::optional<std::string>& referer);
    void applyUserAgent();
    void setContentRules(std::shared_ptr<const ContentRuleSet> rules);
    void updateHidingScript(const QUrl& pageUrl);
    void setMediaSourceScript(bool present);
    [[nodiscard]] bool hasScript(const QString& name) const;
    [[nodiscard]] std::string startPage() const;
    void showLinkMenu(const QPoint& position);

    WebViewServices m_services;
    QWebEngineView* m_view = nullptr;
    WebViewPage* m_page = nullptr;
    WebViewInterceptor* m_interceptor = nullptr;
    BrowserTabHost* m_host = nullptr;
    std::string m_id;
    std::optional<std::int64_t> m_orderNo;
    std::optional<std::string> m_lastMediaUrl;
    std::unique_ptr<BrowserTabPageLife> m_life;
    BrowserTabPolicy m_policy;
    /// The URL of the last main-frame navigation let through (the page being loaded).
    QUrl m_navigationUrl;
    Relay<double> m_estimatedProgress{0.0};
    Relay<bool> m_canGoBack{false};
    Relay<bool> m_canGoForward{false};
    DisposeBag m_disposeBag;
    QMetaObject::Connection m_urlObservation;
    std::shared_ptr<const ContentRuleSet> m_contentRules;
    QPointer<AlertDialog> m_prompt;
    QPointer<AlertDialog> m_loginPrompt;
    QPointer<QMenu> m_linkMenu;
    std::string m_customUserAgent;
};

} // namespace vorn::shell
