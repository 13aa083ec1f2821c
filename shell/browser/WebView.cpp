/*
 * Hosts one browser tab: a web engine view and page in a widget, with the tab's state kept in
 * `m_life` and its navigation rules in `m_policy`. A navigation passes through acceptNavigation,
 * which lets the engine go on, probes the URL first, or loads it again itself; a probe ends in
 * loadInTab or a download prompt. URL changes and finished loads then update the history, the
 * cached icon and thumbnail, and the back and forward state. The interceptor carries the user
 * agent, one-time referer and content rules to requests, while named page scripts do the matching
 * work inside documents. setup must run before URL changes are tracked, and work that may end
 * after the tab is gone holds a QPointer to it.
 */
#include "shell/browser/WebView.h"

#include "core/services/Analytics.h"
#include "core/browser/BrowserTabProbe.h"
#include "core/browser/BrowserTabPrompt.h"
#include "core/browser/ContentRuleSet.h"
#include "core/browser/HistoryEntryStore.h"
#include "core/downloads/DownloadAlerts.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadUrl.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Localized.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "core/foundation/SettingsKeys.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/Icons.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserTabHost.h"
#include "shell/browser/WebViewInterceptor.h"
#include "shell/browser/WebViewPage.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <nlohmann/json.hpp>

#include <system_error>

namespace vorn::shell {
namespace {

// Each name is the key by which a script is found and removed in the page's collection, so
// replacing one leaves the others in place. Two scripts sharing a name would be removed together.
const QString MEDIA_SOURCE_SCRIPT_NAME = QStringLiteral("vorn-media-source");
const QString USER_AGENT_SCRIPT_NAME = QStringLiteral("vorn-user-agent");
const QString HIDING_SCRIPT_NAME = QStringLiteral("vorn-hidden-elements");
/// How long after a page finished loading its snapshot is taken.
constexpr int SNAPSHOT_DELAY_MS = 400;

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// The fully encoded form keeps percent escapes, so an é in a path is held as %C3%A9 and the text
// stays plain ASCII.
PageUrl pageUrl(const QUrl& url) {
    return PageUrl::fromText(url.toString(QUrl::FullyEncoded).toStdString());
}

// An empty URL becomes nullopt, so callers can tell "no page" from a page with an address.
std::optional<PageUrl> optionalPageUrl(const QUrl& url) {
    if (url.isEmpty()) {
        return std::nullopt;
    }
    return pageUrl(url);
}

// The type arrives as a plain int. A value outside the listed cases leaves the switch and counts
// as `other`, just as NavigationTypeOther does.
NavigationType navigationType(int type) {
    switch (static_cast<QWebEnginePage::NavigationType>(type)) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return NavigationType::linkClicked;
    case QWebEnginePage::NavigationTypeTyped:
        return NavigationType::typed;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return NavigationType::formSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return NavigationType::backForward;
    case QWebEnginePage::NavigationTypeReload:
        return NavigationType::reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return NavigationType::redirect;
    case QWebEnginePage::NavigationTypeOther:
        break;
    }
    return NavigationType::other;
}

// `world` decides what the script shares with the page: MainWorld uses the page's own JavaScript
// objects, while ApplicationWorld sees the same document but keeps its variables apart from the
// page's scripts.
QWebEngineScript makeScript(const QString& name, const QString& source, QWebEngineScript::InjectionPoint point,
                            quint32 world, bool subFrames) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(point);
    script.setWorldId(world);
    script.setRunsOnSubFrames(subFrames);
    return script;
}

void removeScripts(QWebEngineScriptCollection& scripts, const QString& name) {
    // find returns a list of copies, so removing from the collection inside the loop does not
    // disturb the iteration.
    for (const auto& script : scripts.find(name)) {
        scripts.remove(script);
    }
}

// Writes `image` as JPEG into `file` through a temporary file and a rename.
void writeJpeg(const QImage& image, int quality, const std::filesystem::path& file) {
    if (image.isNull()) {
        return;
    }
    // The image is encoded in memory first, so a failed encoding returns before the disk is
    // touched and an older file stays as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality)) {
        return;
    }
    // Errors from creating the folder or writing the file are dropped: callers get no sign that
    // the image is not there.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    (void)writeFileAtomically(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void removeFile(const std::filesystem::path& file) {
    // With an error code the call reports failure instead of throwing, and a file that does not
    // exist is no error, so this may be called for images that were never saved.
    std::error_code error;
    std::filesystem::remove(file, error);
}

} // namespace

// `m_life` and `m_policy` are built from `m_services.idiom`, not from the moved-from parameter, so
// `m_services` must be declared before both in the class.
WebView::WebView(WebViewServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_life(std::make_unique<BrowserTabPageLife>(m_services.idiom)),
      m_policy(m_services.idiom) {
    // The profile and the settings are required. The history store, the download manager and the
    // rule list store may be missing and are tested where they are used.
    Q_ASSERT(m_services.profile && m_services.settings);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_page = new WebViewPage(m_services.profile->profile(), this);
    m_interceptor = new WebViewInterceptor(m_page);
    m_page->setUrlRequestInterceptor(m_interceptor);
    m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    // Pages that paint no background of their own get the web's white: their text is
    // black by default, which the dark window colour would all but hide.
    m_page->setBackgroundColor(Qt::white);
    m_view->setPage(m_page);
    // With this policy the view emits customContextMenuRequested instead of showing a menu itself;
    // connectPage routes that signal to showLinkMenu.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view);
    m_services.profile->registerTab(m_page, this);

    // The back and forward gestures of the keyboard and mouse.
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    // The shortcut counts only while the focus is in this tab or a child of it. With a window-wide
    // context, several tabs in one window would claim the same keys and Qt would treat them as
    // ambiguous.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, &WebView::goBack);
    auto* forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    forward->setContext(Qt::WidgetWithChildrenShortcut);
    connect(forward, &QShortcut::activated, this, &WebView::goForward);
    m_view->installEventFilter(this);

    // A pad starts in desktop mode, other idioms in mobile mode. The agent is set here, before
    // setup loads anything, so the first request already carries it.
    m_life->setDesktopMode(m_services.idiom == DeviceIdiom::pad);
    setCustomUserAgent(m_life->initialUserAgent());
    connectPage();
}

WebView::~WebView() {
    // The page is a child of this widget and is deleted only after this body has run, so the
    // profile still gets a valid pointer to unregister.
    if (m_services.profile) {
        m_services.profile->unregisterTab(m_page);
    }
    // The prompt's parent is the window, not the tab, so it would stay on screen after the tab is
    // gone if it were not closed here.
    if (m_prompt) {
        m_prompt->close();
    }
}

void WebView::connectPage() {
    // The engine reports 0 to 100 and the relay holds 0.0 to 1.0: a progress of 45 is published as
    // 0.45.
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int progress) { m_estimatedProgress.accept(progress / 100.0); });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        refreshNavigationState();
        // The engine makes its input widget when the first page loads.
        if (auto* proxy = m_view->focusProxy()) {
            // This runs at every load start. Qt keeps one entry for a filter installed twice on
            // the same object, so a repeat does not deliver events twice, and a replaced input
            // widget gets its filter at the next load.
            proxy->installEventFilter(this);
        }
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebView::handleLoadFinished);
    connect(m_page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { handleNewWindow(request); });
    connect(m_page, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator) { handleAuthentication(url, authenticator); });
    // Assigning an empty authenticator tells the engine to give up the login, so a proxy that asks
    // for credentials brings up no prompt.
    connect(m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) { *authenticator = QAuthenticator(); });
    connect(m_page, &QWebEnginePage::iconChanged, this, [this](const QIcon& icon) {
        // An icon is saved only when the tab has no icon file yet. handleUrlChanged deletes the
        // file once it is stale, which lets the next icon through; without that step the first
        // site's icon would stay.
        const auto file = faviconFileUrl();
        if (icon.isNull() || m_id.empty() || std::filesystem::exists(file) ||
            !BrowserTabPageLife::wantsSiteIcon(optionalPageUrl(m_page->url()))) {
            return;
        }
        // Icons may be transparent; JPEG has no alpha, so they are painted on white.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
        // The painter must finish before the image is read for encoding.
        painter.end();
        writeJpeg(image, 100, file);
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, &WebView::showLinkMenu);
}

// --- Life cycle.

std::string WebView::startPage() const {
    // A stored homepage wins over the search engine's home page. With neither a homepage nor a
    // host the result is empty text.
    if (auto homepage = m_services.settings->string(SettingsKey::homepageURL)) {
        return *homepage;
    }
    return m_host ? m_host->searchEngineHomeURL() : std::string();
}

void WebView::setup(bool restoring, const std::optional<std::string>& url) {
    // Connected before the load below, so the first URL change is not missed. Call setup once per
    // tab: a second call would add a second connection and handle each change twice. The handle is
    // kept for deleteCachedImages to cut.
    m_urlObservation = connect(m_page, &QWebEnginePage::urlChanged, this, &WebView::handleUrlChanged);
    if (const auto target = m_life->setup(restoring, url, startPage())) {
        m_view->load(QUrl(qText(*target)));
    }
}

void WebView::bindLastVisitedUrl() {
    m_disposeBag.insert(m_life->lastVisitedUrl().subscribe([this](const std::optional<PageUrl>& url) {
        if (!m_host || m_id.empty()) {
            return;
        }
        // The job runs later on the host's serial scheduler, so it takes copies of the host, the
        // id and the URL text and never reads the tab, which may be gone by then. No URL is passed
        // on as nullopt.
        auto host = m_host;
        host->serialScheduler()->async(
            [host, id = m_id, text = url ? std::optional<std::string>(url->text) : std::optional<std::string>()] {
                host->updateTabEntryUrl(id, text);
            });
    }));
}

void WebView::reloadPage() {
    // Unlike reload, which repeats what the view shows, this loads the address the life cycle
    // object picks, with the start page given to it as an input. With no target nothing is loaded.
    if (const auto target = m_life->reloadTarget(startPage())) {
        m_view->load(QUrl(qText(*target)));
    }
}

bool WebView::needsRefresh() const {
    return m_life->needsRefresh();
}

void WebView::setNeedsRefresh(bool needsRefresh) {
    m_life->setNeedsRefresh(needsRefresh);
}

void WebView::removeFromContainer() {
    if (auto* container = parentWidget()) {
        if (auto* layout = container->layout()) {
            layout->removeWidget(this);
        }
        // Without a parent the widget counts as a window of its own, so it is hidden first. The
        // container also stops owning it: from here on the caller must keep or delete the tab.
        hide();
        setParent(nullptr);
    }
}

void WebView::deleteCachedImages() {
    removeFile(faviconFileUrl());
    removeFile(thumbnailFileUrl());
    // This cuts the connection made in setup, so later URL changes no longer reach
    // handleUrlChanged: no commit is recorded and the bottom bar is not called up.
    disconnect(m_urlObservation);
    m_urlObservation = {};
}

// --- Loading and the page.

void WebView::load(const QUrl& url) {
    m_view->load(url);
}

void WebView::reload() {
    m_view->reload();
}

void WebView::stop() {
    m_view->stop();
}

void WebView::goBack() {
    m_view->back();
}

void WebView::goForward() {
    m_view->forward();
}

QUrl WebView::url() const {
    return m_page->url();
}

QString WebView::title() const {
    return m_page->title();
}

std::string WebView::pageTitle() const {
    const QString text = title();
    // The engine gives the URL as title when a page has none. Both spellings are compared, since
    // an address with an é may appear with the letter or as %C3%A9; a match yields empty text,
    // meaning "no title".
    if (text == url().toString() || text == url().toString(QUrl::FullyEncoded)) {
        return {};
    }
    return text.toStdString();
}

const Relay<std::optional<PageUrl>>& WebView::lastVisitedUrl() const {
    return m_life->lastVisitedUrl();
}

std::optional<std::string> WebView::lastCommitedUrl() const {
    return m_life->lastCommitedUrl();
}

void WebView::refreshNavigationState() {
    // The relays hold copies of the history's state and do not follow it by themselves, so this is
    // called at load start, at URL changes and at load end.
    m_canGoBack.accept(m_page->history()->canGoBack());
    m_canGoForward.accept(m_page->history()->canGoForward());
}

void WebView::handleUrlChanged(const QUrl& url) {
    const auto page = optionalPageUrl(url);
    // The answer says which cached images no longer fit the new URL. It is taken before the commit
    // below is recorded, so the comparison does not yet see the new page as the committed one.
    const auto stale = m_life->urlChanged(page);
    if (!m_id.empty()) {
        if (stale.siteIcon) {
            removeFile(faviconFileUrl());
        }
        if (stale.thumbnail) {
            removeFile(thumbnailFileUrl());
        }
    }
    // The engine reports no commit of its own; a new URL is the page it commits.
    m_life->committed(page ? std::optional<std::string>(page->text) : std::nullopt);
    // The interceptor is told the new top page here because it judges requests apart from the page
    // object.
    m_interceptor->setTopUrl(url);
    refreshNavigationState();
    if (m_host) {
        m_host->showBottomBar();
    }
}

void WebView::handleLoadFinished(bool ok) {
    refreshNavigationState();
    // A failed load still refreshes the back and forward state, but it takes no snapshot, adds no
    // history entry and emits no pageFinished.
    if (!ok) {
        return;
    }
    // The engine shows the finished page a few frames later; a grab at once often gets an
    // empty frame. The snapshot waits for them, and is skipped when the tab has moved on.
    QTimer::singleShot(SNAPSHOT_DELAY_MS, this, [this, finished = m_page->url()] {
        if (m_page->url() == finished) {
            updateImages();
        }
    });
    auto* history = m_page->history();
    std::optional<HistoryItem> current;
    if (const auto item = history->currentItem(); item.isValid()) {
        // The item's own title: the page's title falls back to its URL.
        current = HistoryItem{pageUrl(item.url()), item.title().toStdString()};
    }
    // `finished` sits in the initialiser, so it runs even when there is no history store; only the
    // storing is skipped then. An invalid history item is passed on as nullopt.
    if (const auto entry = m_life->finished(current, history->canGoForward()); entry && m_services.history) {
        m_services.history->add(*entry);
    }
    emit pageFinished();
}

void WebView::updateImages() {
    // The file name is built from the id, so a tab without one has nowhere to save its thumbnail.
    if (m_id.empty()) {
        return;
    }
    const QPixmap snapshot = m_view->grab();
    if (snapshot.isNull() || snapshot.width() <= 0) {
        return;
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1280, 800);
    const bool portrait = screenSize.height() > screenSize.width();
    // Half of the screen's shorter side, whichever way it is turned: the 1280 by 800 fallback
    // gives 400, a 1080 by 1920 portrait screen gives 540. The height follows from the snapshot's
    // own proportions, and the lower bound of 1 keeps the scaling valid.
    const int width = std::max(1, (portrait ? screenSize.width() : screenSize.height()) / 2);
    writeJpeg(snapshot.toImage().scaledToWidth(width, Qt::SmoothTransformation), 80, thumbnailFileUrl());
}

// --- User agent.

bool WebView::isDesktopMode() const {
    return m_life->isDesktopMode();
}

void WebView::setIsDesktopMode(bool desktopMode) {
    m_life->setDesktopMode(desktopMode);
    // The agent is replaced before the reload, so both the new request and the new document see
    // it. The other order could send the old one once more.
    setCustomUserAgent(desktopMode ? m_life->desktopUserAgent() : m_life->mobileUserAgent());
    m_view->reload();
}

const std::string& WebView::desktopUserAgent() const {
    return m_life->desktopUserAgent();
}

const std::string& WebView::mobileUserAgent() const {
    return m_life->mobileUserAgent();
}

void WebView::setCustomUserAgent(const std::string& userAgent) {
    m_customUserAgent = userAgent;
    applyUserAgent();
}

std::string WebView::customUserAgent() const {
    return m_customUserAgent;
}

void WebView::applyUserAgent() {
    // Header and script are updated together. An empty agent clears the interceptor's value and
    // leaves the page without the script, so script code reads the engine's own agent again.
    m_interceptor->setUserAgent(QByteArray::fromStdString(m_customUserAgent));
    auto& scripts = m_page->scripts();
    removeScripts(scripts, USER_AGENT_SCRIPT_NAME);
    if (m_customUserAgent.empty()) {
        return;
    }
    // Pages read the agent from script as well as from the request header.
    const QString quoted = QString::fromStdString(nlohmann::json(m_customUserAgent).dump());
    // The JSON dump supplies the quotes and escapes, so a quote or backslash in the agent cannot
    // end the JavaScript string early. The script runs at document creation in the page's own
    // world, and in subframes too, so page code reads the replaced value from its first line.
    scripts.insert(makeScript(USER_AGENT_SCRIPT_NAME,
                              QStringLiteral("Object.defineProperty(Navigator.prototype, 'userAgent', "
                                             "{ get: function () { return %1; }, configurable: true });")
                                  .arg(quoted),
                              QWebEngineScript::DocumentCreation, QWebEngineScript::MainWorld, true));
}

std::optional<std::string> WebView::currentUserAgent() const {
    return BrowserTabPageLife::currentUserAgent(m_customUserAgent, m_host ? m_host->capturedUserAgent() : std::nullopt);
}

// --- Files.

std::filesystem::path WebView::faviconFileUrl() const {
    // The id alone tells the tabs' files apart. With an empty id tabs would share one name, which
    // is why the code that writes images checks the id first.
    return Paths::caches() / ("fav_" + m_id + ".jpg");
}

std::filesystem::path WebView::thumbnailFileUrl() const {
    return Paths::caches() / ("thumb_" + m_id + ".jpg");
}

// --- Navigation.

bool WebView::hasScript(const QString& name) const {
    return !m_page->scripts().find(name).isEmpty();
}

void WebView::setMediaSourceScript(bool present) {
    auto& scripts = m_page->scripts();
    // Removing first means that adding twice still leaves one copy. The script goes into the main
    // frame only.
    removeScripts(scripts, MEDIA_SOURCE_SCRIPT_NAME);
    if (present) {
        scripts.insert(makeScript(MEDIA_SOURCE_SCRIPT_NAME, QString::fromLatin1(MEDIA_SOURCE_SCRIPT),
                                  QWebEngineScript::DocumentCreation, QWebEngineScript::MainWorld, false));
    }
}

bool WebView::acceptNavigation(const QUrl& url, int type, bool isMainFrame) {
    // The rule update is started before the decision, so a changed blocking setting is picked up
    // at the next navigation. A list may also arrive later, which setContentRules allows for.
    updateAdBlocking();
    if (url.isEmpty()) {
        return true;
    }
    const NavigationRequest request{.url = pageUrl(url), .type = navigationType(type), .isMainFrame = isMainFrame};
    // The policy is told whether the media source script is in place and answers with a change to
    // make. That change is applied before the verdict, so the script collection is ready when the
    // document is created.
    const auto decision = m_policy.decide(request, hasScript(MEDIA_SOURCE_SCRIPT_NAME));
    if (decision.restrictedContentHost) {
        Analytics::shared()->track("Visited Restricted Content", {{"host", *decision.restrictedContentHost}});
    }
    if (decision.script != MediaSourceScriptChange::none) {
        setMediaSourceScript(decision.script == MediaSourceScriptChange::add);
    }
    switch (decision.verdict) {
    case NavigationVerdict::allow:
        if (isMainFrame) {
            // Until the engine commits, the page still reports the old URL. The accepted target is
            // kept so that rules arriving in between are matched against the page being loaded.
            m_navigationUrl = url;
            updateHidingScript(url);
        }
        return true;
    case NavigationVerdict::probe:
        startProbe(url);
        return false;
    case NavigationVerdict::keepInTab: {
        const auto referer = BrowserTabProbe::refererFor(m_life->lastCommitedUrl());
        // The engine is still inside its navigation callback here, so the new load waits for the
        // next turn of the event loop. The timer is bound to the tab and does not fire once it is
        // deleted.
        QTimer::singleShot(0, this, [this, url, referer] { loadInTab(url, referer); });
        return false;
    }
    }
    return true;
}

void WebView::startProbe(const QUrl& url) {
    if (!m_services.downloadManager) {
        return;
    }
    const auto referer = BrowserTabProbe::refererFor(m_life->lastCommitedUrl());
    const ProbeRequest request{.url = url.toString(QUrl::FullyEncoded).toStdString(),
                               .referer = referer,
                               .userAgent = currentUserAgent(),
                               .timeout = m_services.probeTimeout};
    // The generation marks where the tab stood when the probe left. If another navigation has
    // moved it on by the time of the answer, a page verdict is dropped so it cannot pull the tab
    // back. A file verdict is still offered.
    const auto generation = m_policy.generation();
    BrowserTabProbe::send(*m_services.downloadManager, request,
                          [tab = QPointer<WebView>(this), url, referer, generation](const ProbeVerdict& verdict) {
                              if (!tab) {
                                  return;
                              }
                              if (!verdict.isPage()) {
                                  tab->showDownloadPrompt(url, referer, verdict.suggestedFileName, false);
                                  return;
                              }
                              if (!tab->m_policy.isCurrent(generation)) {
                                  Debug::log("A probe's page verdict came after the tab moved on; dropped");
                                  return;
                              }
                              // The load below comes back through acceptNavigation. Without this
                              // one-time pass the same URL could be probed again, and so on
                              // without end.
                              tab->m_policy.allowOnce(url.toString(QUrl::FullyEncoded).toStdString());
                              tab->loadInTab(url, referer);
                          });
}

void WebView::loadInTab(const QUrl& url, const std::optional<std::string>& referer) {
    // The engine drops a load whose Referer breaks its referrer policy.
    if (const auto allowed =
            BrowserTabProbe::refererForNavigation(referer, url.toString(QUrl::FullyEncoded).toStdString())) {
        // Set before the load starts, since the interceptor adds it to the request for this URL.
        // When no referer is allowed the load goes ahead without one.
        m_interceptor->setRefererOnce(url, QByteArray::fromStdString(*allowed));
    }
    m_view->load(url);
}

// --- Engine downloads, pop-ups, logins.

void WebView::offerEngineDownload(QWebEngineDownloadRequest* download) {
    // The URL and name are read before the engine's download is cancelled. The tab's own prompt
    // takes over, and progress is set to 1.0 because no page follows to complete it.
    const QUrl url = download->url();
    const QString name = download->suggestedFileName();
    download->cancel();
    m_estimatedProgress.accept(1.0);
    const auto scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        Debug::log("A download of a " + scheme.toStdString() + " URL is not offered");
        return;
    }
    const auto referer = BrowserTabProbe::refererFor(m_life->lastCommitedUrl());
    const auto fileName = name.isEmpty() ? std::nullopt : std::optional<std::string>(name.toStdString());
    QTimer::singleShot(0, this, [this, url, referer, fileName] { showDownloadPrompt(url, referer, fileName, false); });
}

void WebView::handleNewWindow(QWebEngineNewWindowRequest& request) {
    if (!m_host) {
        return;
    }
    if (m_services.settings->boolean(SettingsKey::blockPopups)) {
        m_host->showPopupBlockedBanner();
        return;
    }
    const QUrl url = request.requestedUrl();
    const auto scheme = url.scheme();
    // An address with another scheme still gets a new selected tab, but nothing is loaded into it.
    // The engine's request is not given a page, so the URL is loaded as a fresh navigation.
    const bool openable = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                          url == QUrl(QStringLiteral("about:blank"));
    const std::string id = m_host->newTab();
    m_host->selectTab(id, true);
    if (auto* tab = m_host->webView(id); tab && openable) {
        tab->load(url);
    }
}

void WebView::handleAuthentication(const QUrl& requestUrl, QAuthenticator* authenticator) {
    if (!m_host) {
        *authenticator = QAuthenticator();
        return;
    }
    struct Answer {
        bool login = false;
        std::string user;
        std::string password;
    };
    // Shared with the alert's callback, which fills it in. `login` stays false unless that
    // callback runs, so dismissing the prompt counts as a refusal.
    auto answer = std::make_shared<Answer>();
    Alert alert = makeLoginAlert(
        [answer](const std::string& user, const std::string& password) {
            *answer = Answer{true, user, password};
        },
        {});
    // The page may be anywhere; the prompt says which site asks (as plain text).
    alert.title = requestUrl.host(QUrl::FullyDecoded).toStdString();
    QPointer<WebView> tab(this);
    QPointer<AlertDialog> dialog(new AlertDialog(std::move(alert), window()));
    m_loginPrompt = dialog;
    // The engine reads the authenticator as soon as this handler returns, so the prompt has to
    // block. Its nested event loop keeps handling events, and one of them may delete this tab;
    // members and the authenticator are off limits until the check below.
    dialog->exec();
    if (!tab) {
        // The tab and its page went while the prompt was open; the engine has dropped
        // the request along with the page.
        return;
    }
    if (answer->login) {
        authenticator->setUser(qText(answer->user));
        authenticator->setPassword(qText(answer->password));
    } else {
        *authenticator = QAuthenticator();
    }
}

// --- Prompt.

void WebView::showDownloadPrompt(const QUrl& url, const std::optional<std::string>& referer,
                                 const std::optional<std::string>& fileName, bool embedded) {
    if (!m_host) {
        return;
    }
    const auto scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        Debug::log("A download of a " + scheme.toStdString() + " URL is not offered");
        return;
    }
    const DownloadOffer offer{.url = url.toString(QUrl::FullyEncoded).toStdString(),
                              .referer = referer,
                              .fileName = fileName,
                              .embedded = embedded};
    // One offer is open at a time, so a page that starts many downloads cannot pile up dialogs. A
    // later offer is dropped, not queued.
    if (m_prompt) {
        Debug::log("A download offer came while another was open; dropped: " + DownloadUrl::forLog(offer.url));
        return;
    }
    QPointer<WebView> tab(this);
    Alert alert = BrowserTabPrompt::makeAlert(
        offer,
        [tab, offer, manager = m_services.downloadManager](const std::string& name) {
            // The callback owns copies of the offer and the manager, so the download can be added
            // even if the tab has gone; it then carries no user agent. This dialog is shown
            // without blocking, unlike the login prompt.
            if (manager) {
                manager->addDownload(offer.url, offer.referer, name, offer.embedded, false,
                                     tab ? tab->currentUserAgent() : std::nullopt);
            }
        },
        [](const std::string& text) { QGuiApplication::clipboard()->setText(qText(text)); });
    auto* dialog = new AlertDialog(std::move(alert), window());
    m_prompt = dialog;
    dialog->show();
}

// --- Content blocking.

void WebView::updateAdBlocking() {
    if (!m_services.ruleListStore) {
        return;
    }
    QPointer<WebView> tab(this);
    m_life->updateAdBlocking(*m_services.settings, *m_services.ruleListStore,
                             AdBlockingTarget{.addList =
                                                  [tab](std::shared_ptr<const ContentRuleList> list) {
                                                      // A null list is ignored and leaves the rules in
                                                      // force. Taking rules away goes through
                                                      // removeAllLists, which passes nullptr on.
                                                      if (tab && list) {
                                                          tab->setContentRules(list->rules);
                                                      }
                                                  },
                                              .removeAllLists =
                                                  [tab] {
                                                      if (tab) {
                                                          tab->setContentRules(nullptr);
                                                      }
                                                  }});
}

void WebView::setContentRules(std::shared_ptr<const ContentRuleSet> rules) {
    m_contentRules = std::move(rules);
    m_interceptor->setContentRules(m_contentRules);
    if (!m_contentRules) {
        // This stops hiding for documents loaded later. Elements already hidden in the page on
        // screen are not brought back here.
        removeScripts(m_page->scripts(), HIDING_SCRIPT_NAME);
        return;
    }
    // A list that arrives during a load also hides what that page shows.
    const QUrl page = m_navigationUrl.isEmpty() ? m_page->url() : m_navigationUrl;
    updateHidingScript(page);
    const auto selectors = m_contentRules->hiddenSelectors(page.toString(QUrl::FullyEncoded).toStdString());
    if (const auto source = hidingScriptSource(selectors); !source.empty()) {
        // A script in the collection runs only when a document loads, so the document already
        // present gets the same source directly, in the same world.
        m_page->runJavaScript(qText(source), QWebEngineScript::ApplicationWorld);
    }
}

void WebView::updateHidingScript(const QUrl& pageUrl) {
    auto& scripts = m_page->scripts();
    // The selectors depend on the page's URL, so the old script goes before the new one is built.
    // A page with no rules or no matching selectors ends up with no hiding script.
    removeScripts(scripts, HIDING_SCRIPT_NAME);
    if (!m_contentRules) {
        return;
    }
    const auto source =
        hidingScriptSource(m_contentRules->hiddenSelectors(pageUrl.toString(QUrl::FullyEncoded).toStdString()));
    if (!source.empty()) {
        scripts.insert(makeScript(HIDING_SCRIPT_NAME, qText(source), QWebEngineScript::DocumentReady,
                                  QWebEngineScript::ApplicationWorld, false));
    }
}

// --- Link menu and input.

void WebView::showLinkMenu(const QPoint& position) {
    const auto* request = m_view->lastContextMenuRequest();
    if (!request) {
        return;
    }
    // The caller owns this menu: it is deleted below when empty, otherwise when it closes.
    QMenu* menu = m_view->createStandardContextMenu();
    // Windows of their own are never opened.
    for (const auto action : {QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab,
                              QWebEnginePage::OpenLinkInNewBackgroundTab, QWebEnginePage::ViewSource}) {
        menu->removeAction(m_page->action(action));
    }
    const QUrl link = request->linkUrl();
    const bool webLink =
        link.isValid() && (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https"));
    if (webLink && !menu->actions().isEmpty()) {
        const auto parsed = Url::parse(link.toString(QUrl::FullyEncoded).toStdString());
        if (parsed && isDownloadableFile(*parsed)) {
            auto* download = menu->addAction(Icons::named("arrow.down"), qText(Localized::downloadWithApp()));
            download->setObjectName(QStringLiteral("downloadWithApp"));
            // The menu is shown without blocking, so the action may fire long after this method
            // has returned. It therefore copies the link instead of keeping the engine's request.
            connect(download, &QAction::triggered, this, [this, link] {
                showDownloadPrompt(link, BrowserTabProbe::refererFor(m_life->lastCommitedUrl()), std::nullopt, false);
            });
        }
        auto* newTab = menu->addAction(Icons::named("plus.square.on.square"), qText(Localized::openInNewTab()));
        newTab->setObjectName(QStringLiteral("openInNewTab"));
        connect(newTab, &QAction::triggered, this, [this, link] {
            if (!m_host) {
                return;
            }
            const std::string id = m_host->newTab();
            m_host->selectTab(id, true);
            if (auto* tab = m_host->webView(id)) {
                tab->load(link);
            }
        });
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_linkMenu = menu;
    menu->popup(m_view->mapToGlobal(position));
}

bool WebView::eventFilter(QObject* watched, QEvent* event) {
    // Events come from both the view and the engine's input widget. Returning true for the back
    // and forward buttons keeps the engine from handling the same release again; other buttons
    // pass through untouched.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton) {
            goBack();
            return true;
        }
        if (button == Qt::ForwardButton) {
            goForward();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorn::shell
