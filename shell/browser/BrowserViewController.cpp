/*
 * Runs the browser screen by joining plain state objects to Qt widgets. Signals from the address
 * bar, the wheel watcher and the buttons go into `m_address`, `m_bar` or `m_tabSet`, and what
 * these answer is then carried over to the widgets. `m_tabSet` decides which tabs exist and which
 * is current, while `m_views` holds the page widget for each id, so both have to change together.
 * Selecting a tab moves the bars' subscriptions to its page. Page scripts and the media probe
 * answer later, so their callbacks first check that the tab or screen they need still exists.
 */
#include "shell/browser/BrowserViewController.h"

#include "core/browser/PlayingMedia.h"
#include "core/browser/ShareActivities.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/Localized.h"
#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"
#include "shell/app/Icons.h"
#include "shell/browser/AddressBar.h"
#include "shell/browser/BrowserBottomBar.h"
#include "shell/browser/BrowserSuggestionDelegate.h"
#include "shell/browser/BrowserSuggestionsListModel.h"
#include "shell/browser/PopupBannerView.h"
#include "shell/browser/WheelDragWatcher.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <variant>

namespace vorn::shell {
namespace {

/// How long after editing began the bottom bar comes back.
constexpr int SHOW_BAR_AFTER_EDIT_MS = 10;

// Passes the length along because a `string_view` need not end in a zero byte.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QUrl toQUrl(const std::string& url) {
    return QUrl(QString::fromStdString(url));
}

} // namespace

// `services` is moved from first, so the later initialisers read `m_services` instead. Members are
// built in the order the class declares them: the services, engine, stores and record queue must
// stay declared before the tab set, address model and suggestions that are built from them.
BrowserViewController::BrowserViewController(BrowserScreenServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_engine(*m_services.tab.settings, m_services.endpoints),
      m_history(m_services.database), m_bookmarks(m_services.database),
      m_tabRecordQueue(Queue::makeSerial("browser tab records")),
      m_tabSet(BrowserTabEntryStore(m_services.database), *m_services.tab.settings, m_tabRecordQueue),
      m_address(m_engine), m_suggestions(m_history, m_bookmarks), m_suggestionClient(m_services.endpoints.suggestions) {
    setObjectName(QStringLiteral("browserScreen"));
    // The order matters: restoring tabs puts pages into the container and a count on the bottom
    // bar, so the widgets must exist, and the user agent is asked of the current tab, so one must
    // have been selected.
    buildInterface();
    restoreTabs();
    captureUserAgent();
    m_mediaTimer.setInterval(MEDIA_POLL_MS);
    connect(&m_mediaTimer, &QTimer::timeout, this, &BrowserViewController::checkPlayingMedia);
    m_mediaTimer.start();
}

// The tabs are child widgets, which QWidget's destructor deletes only after this class's members
// are gone. Dropping the shown tab's subscriptions, the scroll connection and the host pointers
// here keeps a dying tab from reaching into a half-destroyed screen.
BrowserViewController::~BrowserViewController() {
    m_tempBag = DisposeBag();
    disconnect(m_scrollConnection);
    for (auto& [id, view] : m_views) {
        view->setParentViewController(nullptr);
    }
}

void BrowserViewController::buildInterface() {
    m_addressBar = new AddressBar(this);
    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("tabContainer"));
    // The container has no layout, because the pages, the suggestion list and the banner lie on
    // top of each other in it. Their sizes are therefore set by hand, and `eventFilter` follows
    // the container's resizes.
    m_container->installEventFilter(this);
    m_bottomBar = new BrowserBottomBar(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_addressBar);
    // The stretch factor gives the container the height that the two bars leave over.
    layout->addWidget(m_container, 1);
    layout->addWidget(m_bottomBar);

    m_suggestionModel = new BrowserSuggestionsListModel(m_suggestions, this);
    m_suggestionList = new QListView(m_container);
    m_suggestionList->setObjectName(QStringLiteral("suggestionList"));
    m_suggestionList->setModel(m_suggestionModel);
    // A view does not take ownership of its delegate, so the list is also made its parent and
    // deletes it.
    m_suggestionList->setItemDelegate(new BrowserSuggestionDelegate(m_suggestionList));
    // The keyboard stays in the address field; the list follows its Up, Down and Enter.
    m_suggestionList->setFocusPolicy(Qt::NoFocus);
    m_suggestionList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Makes the view ask for each row's own height, since headers and items are painted
    // differently.
    m_suggestionList->setUniformItemSizes(false);
    m_suggestionList->setVisible(false);
    connect(m_suggestionList, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const auto item = m_suggestionModel->item(index.row())) {
            didSelectSuggestion(*item);
        }
    });

    m_banner = new PopupBannerView(m_container);
    m_dragWatcher = new WheelDragWatcher(this);
    // The start of a drag is only noted in `m_bar`; its end and the start of the slowing down may
    // each answer with a move for the bar.
    connect(m_dragWatcher, &WheelDragWatcher::dragBegan, this, [this] { m_bar.dragBegan(); });
    connect(m_dragWatcher, &WheelDragWatcher::dragEnded, this, [this] { moveBottomBar(m_bar.dragEnded()); });
    connect(m_dragWatcher, &WheelDragWatcher::decelerationBegan, this,
            [this] { moveBottomBar(m_bar.decelerationBegan()); });
    connect(m_dragWatcher, &WheelDragWatcher::clicked, this, &BrowserViewController::handleWindowTap);

    connect(m_addressBar, &AddressBar::editingBegan, this, &BrowserViewController::beginEditing);
    connect(m_addressBar, &AddressBar::editingEnded, this, &BrowserViewController::endEditing);
    connect(m_addressBar, &AddressBar::textEdited, this, &BrowserViewController::textEdited);
    connect(m_addressBar, &AddressBar::committed, this, &BrowserViewController::commitOrChoose);
    connect(m_addressBar, &AddressBar::cancelled, this, &BrowserViewController::cancelEditing);
    connect(m_addressBar, &AddressBar::reloadRequested, this, &BrowserViewController::reloadCurrentPage);
    connect(m_addressBar, &AddressBar::highlightMoved, this, &BrowserViewController::moveHighlight);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)}) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work while the focus is anywhere inside this screen, the web page included, but
        // not from elsewhere in the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            m_addressBar->field()->setFocus(Qt::ShortcutFocusReason);
            m_addressBar->field()->selectAll();
        });
    }

    connect(m_bottomBar->backButton(), &QToolButton::clicked, this, [this] {
        if (auto* tab = currentWebView()) {
            tab->goBack();
        }
    });
    connect(m_bottomBar->forwardButton(), &QToolButton::clicked, this, [this] {
        if (auto* tab = currentWebView()) {
            tab->goForward();
        }
    });
    connect(m_bottomBar->shareButton(), &QToolButton::clicked, this, &BrowserViewController::showShareSheet);
    connect(m_bottomBar->tabsButton(), &QToolButton::clicked, this, [this] {
        // Calling an empty `std::function` throws, so a hook that was not filled in is skipped and
        // the button does nothing.
        if (m_services.hooks.showTabGrid) {
            m_services.hooks.showTabGrid();
        }
    });
    connect(m_bottomBar->bookmarksButton(), &QToolButton::clicked, this, [this] {
        if (m_services.hooks.showHistoryBookmarks) {
            m_services.hooks.showHistoryBookmarks();
        }
    });
    // Brings the widgets in line with the address model's starting state, before any tab has
    // reported a URL.
    applyAddressBar();
}

// Makes a page for each stored tab, then selects one. If the tab set finds nothing to select, for
// instance on a run without stored tabs, a new tab is opened, so that the screen does not start
// empty.
void BrowserViewController::restoreTabs() {
    for (const BrowserTab& tab : m_tabSet.restore()) {
        makeTab(tab.id)->setup(true, tab.lastVisitedUrl);
    }
    // This subscription goes into `m_disposeBag` because the count concerns the whole screen;
    // `m_tempBag` is emptied at each change of the shown tab.
    m_tabSet.tabs()
        .subscribe([this](const std::vector<BrowserTab>& tabs) {
            m_bottomBar->setTabCount(qt(TabSet::countText(tabs.size())));
        })
        .disposed(m_disposeBag);
    m_tabSet.finishRestore();
    const auto remembered = m_services.tab.settings->string(SettingsKey::lastViewedBrowserTab);
    if (const auto first = m_tabSet.firstSelection(remembered)) {
        selectTab(*first, false);
    } else {
        selectTab(newTab(), false);
    }
}

// The answer arrives after this returns, possibly after the screen is gone, hence the guard. The
// script runs in the application's own world, apart from the page's scripts, so a page that
// redefines its `navigator` object does not change the result. An answer that is not a string
// leaves the user agent unset.
void BrowserViewController::captureUserAgent() {
    auto* tab = currentWebView();
    if (!tab) {
        return;
    }
    QPointer<BrowserViewController> screen(this);
    tab->webView()->page()->runJavaScript(QStringLiteral("navigator.userAgent"), QWebEngineScript::ApplicationWorld,
                                          [screen](const QVariant& result) {
                                              if (screen && result.typeId() == QMetaType::QString) {
                                                  screen->m_capturedUserAgent = result.toString().toStdString();
                                              }
                                          });
}

// Builds the page hidden and enters it in `m_views`; the caller still has to call `setup`, and
// `selectTab` shows it. The order number comes from the tab set's current list, so the tab set
// should know the id first. If it doesn't, the page keeps the number it was built with.
WebView* BrowserViewController::makeTab(const std::string& id) {
    auto* tab = new WebView(m_services.tab, m_container);
    tab->setId(id);
    for (const BrowserTab& entry : m_tabSet.tabs().value()) {
        if (entry.id == id) {
            tab->setOrderNo(entry.orderNo);
        }
    }
    tab->setParentViewController(this);
    tab->bindLastVisitedUrl();
    tab->setVisible(false);
    m_views[id] = tab;
    return tab;
}

// The tab set creates the id before the page is made under it. The new tab stays hidden until
// someone selects it.
std::string BrowserViewController::newTab() {
    const std::string id = m_tabSet.newTab();
    makeTab(id)->setup(false, std::nullopt);
    return id;
}

WebView* BrowserViewController::webView(const std::string& id) {
    const auto found = m_views.find(id);
    return found == m_views.end() ? nullptr : found->second;
}

WebView* BrowserViewController::currentWebView() const {
    const auto& current = m_tabSet.currentId();
    if (!current) {
        return nullptr;
    }
    const auto found = m_views.find(*current);
    return found == m_views.end() ? nullptr : found->second;
}

// Asks the tab set first and touches the widgets only if it reports a tab to show and that tab has
// a page. The shown page is then rebound, refreshed if it was marked for that, and put in place.
void BrowserViewController::selectTab(const std::string& id, bool animated) {
    const auto selection = m_tabSet.select(id);
    if (!selection || !selection->shown) {
        return;
    }
    WebView* tab = webView(id);
    if (!tab) {
        return;
    }
    // Guarded because the previous tab may be closed and deleted while the slide is still running.
    QPointer<WebView> previous = selection->previous ? webView(*selection->previous) : nullptr;
    const QRect place = m_container->rect();
    tab->setVisible(true);
    // Raising the page alone would cover the suggestion list and the banner, which share its
    // parent, so they are raised after it, the banner last and thus on top.
    tab->raise();
    m_suggestionList->raise();
    m_banner->raise();
    bindShownTab(*tab);
    if (tab->needsRefresh()) {
        // The mark is cleared before the reload, so selecting the tab again later does not load
        // the page once more.
        tab->setNeedsRefresh(false);
        tab->reloadPage();
    }
    if (animated) {
        // The new tab slides up from the container's bottom; the previous one stays
        // under it until the slide ends.
        auto* slide = new QPropertyAnimation(tab, "geometry", tab);
        slide->setDuration(SLIDE_MS);
        // In a container 600 pixels high the page starts at y = 600, just below the visible area,
        // and ends at y = 0.
        slide->setStartValue(place.translated(0, place.height()));
        slide->setEndValue(place);
        connect(slide, &QPropertyAnimation::finished, this, [this, previous] {
            // The user may have gone back before the slide ended. After switching from tab A to B
            // and back to A within the 350 ms, the end of B's slide finds A current again and must
            // leave it visible.
            if (previous && previous != currentWebView()) {
                previous->setVisible(false);
            }
        });
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        tab->setGeometry(place);
        // Selecting the tab that is already shown names it as its own predecessor, and it must not
        // be hidden then.
        if (previous && previous != tab) {
            previous->setVisible(false);
        }
    }
}

// Only the shown tab may drive the buttons, the progress and the address. The old tab's
// subscriptions and scroll connection are dropped before the new ones are made; otherwise a
// background page that goes on loading would keep changing the bars.
void BrowserViewController::bindShownTab(WebView& tab) {
    m_tempBag = DisposeBag();
    disconnect(m_scrollConnection);
    QPointer<WebView> guard(&tab);
    tab.canGoBack()
        .subscribe([this](bool enabled) { m_bottomBar->backButton()->setEnabled(enabled); })
        .disposed(m_tempBag);
    tab.canGoForward()
        .subscribe([this](bool enabled) { m_bottomBar->forwardButton()->setEnabled(enabled); })
        .disposed(m_tempBag);
    tab.estimatedProgress()
        .subscribe([this](double progress) { m_addressBar->setProgress(progress); })
        .disposed(m_tempBag);
    tab.lastVisitedUrl()
        .subscribe([this](const std::optional<PageUrl>& url) {
            // A tab without a URL clears the address, so that the previous tab's address does not
            // stay in the bar.
            m_address.setPageUrl(url ? std::optional<std::string>(url->text) : std::nullopt);
            applyAddressBar();
        })
        .disposed(m_tempBag);
    m_scrollConnection = connect(tab.webView()->page(), &QWebEnginePage::scrollPositionChanged, this,
                                 [this](const QPointF& position) { handleWebViewScroll(position.y()); });
    m_dragWatcher->watch(tab.webView());
}

// Carries out what the tab set has decided: closed tabs go first, then a replacement is opened,
// then the selection is made. Opening must come before selecting, because `selectTab` gives up on
// an id without a page. A closed page is deleted only once control is back in the event loop, so a
// tab can be closed from within one of its own signals.
void BrowserViewController::applyChange(const TabSetChange& change) {
    for (const std::string& id : change.closed) {
        const auto found = m_views.find(id);
        if (found == m_views.end()) {
            continue;
        }
        WebView* tab = found->second;
        // Taken out of the map before it is torn down, so lookups no longer find it. If the
        // selection below names this id as the previous tab, `selectTab` gets no page and has
        // nothing to hide.
        m_views.erase(found);
        if (m_dragWatcher && tab->webView()) {
            m_dragWatcher->watch(nullptr);
        }
        tab->removeFromContainer();
        tab->deleteCachedImages();
        tab->setParentViewController(nullptr);
        // Destroying the page stops whatever it plays.
        tab->deleteLater();
    }
    if (change.opened) {
        makeTab(*change.opened)->setup(false, std::nullopt);
    }
    if (change.select) {
        selectTab(*change.select, false);
    }
}

// The tab set answers with the ids to close and, where needed, a tab to open or select;
// `applyChange` then brings the pages in step. Closing a page without asking the tab set would
// leave its record behind.
void BrowserViewController::closeTab(const std::string& id) {
    applyChange(m_tabSet.close(id));
}

void BrowserViewController::closeAllTabs() {
    applyChange(m_tabSet.closeAll());
}

void BrowserViewController::closeOtherTabs() {
    applyChange(m_tabSet.closeOthers());
}

// The id and URL are captured as copies, because the caller's strings may be gone when the call
// runs. With `this` as the context object, Qt drops the call if the screen has been destroyed by
// then.
void BrowserViewController::updateTabEntryUrl(const std::string& id, const std::optional<std::string>& url) {
    // Called on the record queue; the tab set lives on the GUI thread and hands the
    // write back to that queue in order.
    QMetaObject::invokeMethod(
        this, [this, id, url] { m_tabSet.updateUrl(id, url); }, Qt::QueuedConnection);
}

// Gives hidden tabs the new size as well, so that a background page already fits when it is shown.
// The event is passed on and not consumed.
bool BrowserViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_container && event->type() == QEvent::Resize) {
        const QRect place(QPoint(0, 0), static_cast<QResizeEvent*>(event)->size());
        for (auto& [id, tab] : m_views) {
            tab->setGeometry(place);
        }
        m_suggestionList->setGeometry(place);
    }
    return QWidget::eventFilter(watched, event);
}

// --- Address bar and suggestions.

void BrowserViewController::applyAddressBar() {
    // Carries the address model's state over to the widgets and has to run after a change to the
    // model that shows. The suggestion list and the bottom bar exclude each other: one is visible
    // exactly when the other is not.
    m_addressBar->apply(m_address);
    m_suggestionList->setVisible(m_address.suggestionsVisible());
    m_bottomBar->setVisible(!m_address.suggestionsVisible());
    if (m_address.suggestionsVisible()) {
        m_suggestionList->raise();
    }
}

// `start.afresh` separates a new edit from a repeated signal during the same one. Only a new edit
// selects the whole text and brings the bottom bar back, so text already being typed is not
// selected again. The suggestions are updated in both cases.
void BrowserViewController::beginEditing() {
    const auto start = m_address.beginEditing();
    applyAddressBar();
    if (start.afresh) {
        m_addressBar->selectAllSoon();
        QTimer::singleShot(SHOW_BAR_AFTER_EDIT_MS, this, [this] { showBottomBar(); });
    }
    updateSuggestions(start.text);
}

void BrowserViewController::textEdited(const QString& text) {
    m_address.textEdited(text.toStdString());
    updateSuggestions(text.toStdString());
}

void BrowserViewController::endEditing() {
    m_address.endEditing();
    applyAddressBar();
}

void BrowserViewController::cancelEditing() {
    // Cancelled first, so that a late answer does not fill the list again after editing was given
    // up.
    m_suggestionClient.cancel();
    m_address.cancel();
    applyAddressBar();
    // The focus moves to the page only if the field still has it; otherwise it would be pulled
    // away from whatever the user went to.
    if (m_addressBar->field()->hasFocus()) {
        if (auto* tab = currentWebView()) {
            tab->webView()->setFocus(Qt::OtherFocusReason);
        } else {
            m_addressBar->field()->clearFocus();
        }
    }
}

// Enter takes the highlighted suggestion if there is one, else the typed text. The visibility
// check is needed because the list can keep its current index while it is hidden.
void BrowserViewController::commitOrChoose() {
    const QModelIndex highlighted = m_suggestionList->currentIndex();
    if (m_address.suggestionsVisible() && highlighted.isValid()) {
        if (const auto item = m_suggestionModel->item(highlighted.row())) {
            didSelectSuggestion(*item);
            return;
        }
    }
    openTypedText();
}

// With the rows header, item, item, header, item, a step down goes from no highlight to row 1, and
// from row 2 over the header to row 4. A step up from row 1 finds nothing and leaves the highlight
// where it is. Each update of the model resets it and clears the highlight, so the next step
// starts from −1 again.
void BrowserViewController::moveHighlight(int step) {
    if (!m_address.suggestionsVisible()) {
        return;
    }
    const int from = m_suggestionList->currentIndex().isValid() ? m_suggestionList->currentIndex().row() : -1;
    if (const auto next = m_suggestionModel->nextItemRow(from, step)) {
        m_suggestionList->setCurrentIndex(m_suggestionModel->index(*next));
    }
}

// Works in two stages: matches from the history and bookmarks appear at once, and search
// suggestions join them when the service answers. The request for the previous text is cancelled
// first, so that at most the latest one is pending.
void BrowserViewController::updateSuggestions(const std::string& text) {
    m_suggestionClient.cancel();
    const std::string query = BrowserSuggestions::trimmed(text);
    if (query.empty()) {
        // Blank text empties the rows and sends no request; whether the list is visible stays as
        // it was.
        m_suggestionModel->update([](BrowserSuggestions& list) { list.clear(); });
        return;
    }
    m_suggestionModel->update([&query](BrowserSuggestions& list) { list.updateMatches(query); });
    setSuggestionsVisible(true);
    m_suggestionClient.fetch(query, [this, query](std::vector<std::string> answer) {
        m_suggestionModel->update([&](BrowserSuggestions& list) {
            // The text now in the field and the editing state are read when the answer comes, not
            // when it was asked for, so the list can tell whether the answer still fits.
            list.applySearchSuggestions(query, answer, m_addressBar->field()->text().toStdString(),
                                        m_address.isEditing());
        });
    });
}

void BrowserViewController::setSuggestionsVisible(bool visible) {
    if (visible) {
        m_address.showSuggestions();
    } else {
        m_address.hideSuggestions();
    }
    applyAddressBar();
}

void BrowserViewController::openTypedText() {
    m_suggestionClient.cancel();
    // Committing ends the edit in the model before the focus leaves the field. It may yield no
    // text; the focus still goes back to the page then, but nothing is loaded.
    const auto text = m_address.commit();
    applyAddressBar();
    if (auto* tab = currentWebView()) {
        tab->webView()->setFocus(Qt::OtherFocusReason);
    } else {
        m_addressBar->field()->clearFocus();
    }
    if (text) {
        open(m_engine.urlToOpen(*text));
    }
}

// A search suggestion becomes the address text and takes the same way as typed text, through the
// search engine's `urlToOpen`. Other suggestions carry their own URL, which is opened as it is.
void BrowserViewController::didSelectSuggestion(const BrowserSuggestionItem& item) {
    m_suggestionClient.cancel();
    if (item.type == BrowserSuggestionItemType::search) {
        m_address.chooseSearchSuggestion(item.title);
        openTypedText();
        return;
    }
    setSuggestionsVisible(false);
    if (item.url) {
        open(*item.url);
    }
    if (auto* tab = currentWebView()) {
        tab->webView()->setFocus(Qt::OtherFocusReason);
    }
}

// Does nothing if no tab is current or Qt cannot parse the URL.
void BrowserViewController::open(const std::string& url) {
    const QUrl target = toQUrl(url);
    if (auto* tab = currentWebView(); tab && target.isValid()) {
        tab->load(target);
    }
}

void BrowserViewController::reloadCurrentPage() {
    if (auto* tab = currentWebView()) {
        tab->reload();
        // Media playing after the reload is offered again.
        tab->setLastMediaUrl(std::nullopt);
    }
}

// --- Bottom bar and banner.

void BrowserViewController::handleWebViewScroll(double yOffset) {
    m_dragWatcher->prolong();
    moveBottomBar(m_bar.scrolled(yOffset));
}

void BrowserViewController::handleWindowTap() {
    auto* tab = currentWebView();
    if (!tab) {
        return;
    }
    moveBottomBar(m_bar.tapped(tab->webView()->page()->contentsSize().height(), tab->webView()->height()));
}

void BrowserViewController::showBottomBar() {
    moveBottomBar(m_bar.show());
}

// No move means the bar stays where it is. A move without animation is passed on with a duration
// of 0.
void BrowserViewController::moveBottomBar(const std::optional<BottomBarMove>& move) {
    if (move) {
        m_bottomBar->moveTo(move->offset, move->animated ? static_cast<int>(BottomBar::ANIMATION.count()) : 0);
    }
}

void BrowserViewController::showPopupBlockedBanner() {
    m_banner->showBanner();
}

// --- Sharing.

void BrowserViewController::showShareSheet() {
    WebView* tab = currentWebView();
    if (!tab) {
        return;
    }
    const auto url = tab->lastVisitedUrl().value();
    const auto homepage = m_services.tab.settings->value(SettingsKey::homepageURL);
    // A homepage setting that is stored with a type other than string counts as not set.
    const bool homepageSet = homepage && std::holds_alternative<std::string>(*homepage);
    const auto sheet = ShareSheet::make(url ? std::optional<std::string>(url->text) : std::nullopt, tab->pageTitle(),
                                        homepageSet, tab->isDesktopMode());
    if (!sheet) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("shareMenu"));
    // The menu deletes itself when it closes, and `m_shareMenu`, a QPointer, becomes null with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* copy = menu->addAction(Icons::named("doc.on.doc"), qt(Localized::copyUrl()));
    connect(copy, &QAction::triggered, this, [link = qt(sheet->url)] { QGuiApplication::clipboard()->setText(link); });
    menu->addSeparator();
    QPointer<WebView> guard(tab);
    for (const ShareActivity& activity : sheet->activities) {
        auto* action = menu->addAction(Icons::named(ShareActivities::describe(activity.kind).icon), qt(activity.title));
        // `popup` returns at once, so an action fires after this method has ended. The activity
        // and sheet are therefore captured as copies, and the tab through a guard that hands the
        // hook null if the tab was closed meanwhile.
        connect(action, &QAction::triggered, this, [this, activity, sheet = *sheet, guard] {
            if (m_services.hooks.performShareActivity) {
                m_services.hooks.performShareActivity(activity, sheet, guard.data());
            }
        });
    }
    m_shareMenu = menu;
    QToolButton* button = m_bottomBar->shareButton();
    const QSize size = menu->sizeHint();
    // Centres the menu over the button, with its lower edge at the button's top. For a button 40
    // wide and a menu of 200 by 300 the offset is 20 − 100 = −80 across and −300 down.
    menu->popup(button->mapToGlobal(QPoint(button->width() / 2 - size.width() / 2, -size.height())));
}

// --- Playing media.

void BrowserViewController::checkPlayingMedia() {
    WebView* tab = currentWebView();
    // Only the shown tab is asked, and only if its committed URL is one that should be polled.
    if (!tab || !PlayingMedia::shouldPoll(tab->lastCommitedUrl())) {
        return;
    }
    // The answer belongs to the tab it was asked of, whichever is shown when it comes.
    QPointer<WebView> asked(tab);
    QPointer<BrowserViewController> screen(this);
    tab->webView()->page()->runJavaScript(qt(PlayingMedia::SCRIPT), QWebEngineScript::ApplicationWorld,
                                          [screen, asked](const QVariant& result) {
                                              if (screen && asked) {
                                                  screen->handlePlayingMediaSource(*asked, result);
                                              }
                                          });
}

// An answer that is not a string counts as no source. `decide` weighs the source against the tab's
// last media URL and its page, and the switch carries out the result.
void BrowserViewController::handlePlayingMediaSource(WebView& tab, const QVariant& result) {
    const auto source =
        result.typeId() == QMetaType::QString ? std::optional(result.toString().toStdString()) : std::nullopt;
    const auto decision = PlayingMedia::decide(source, tab.lastMediaUrl(), tab.lastCommitedUrl());
    // Remembered before acting, so that the next check two seconds later can recognise the same
    // media. A decision without a new URL keeps the old one; `reloadCurrentPage` is what clears
    // it.
    if (decision.newLastMediaUrl) {
        tab.setLastMediaUrl(decision.newLastMediaUrl);
    }
    switch (decision.action) {
    case PlayingMediaAction::ignore:
        break;
    case PlayingMediaAction::reportBlob:
        if (m_services.analytics) {
            m_services.analytics->track("Blob Detected", {{"host", decision.blobHost}});
        }
        break;
    case PlayingMediaAction::offer:
        // No file name is passed here, unlike after a probe, which works one out from the
        // response.
        tab.showDownloadPrompt(toQUrl(decision.url), tab.lastCommitedUrl(), std::nullopt, true);
        break;
    case PlayingMediaAction::probe:
        probeMedia(tab, decision.url);
        break;
    }
}

// Requests the media URL to learn its file type before offering it. Without a download manager
// there is neither a probe nor a prompt.
void BrowserViewController::probeMedia(WebView& tab, const std::string& url) {
    const auto& manager = m_services.tab.downloadManager;
    if (!manager) {
        return;
    }
    net::URLRequest request;
    request.url = url;
    // Referer and user agent are sent as the page would send them, since servers may refuse media
    // requests without them. A value the tab doesn't have is left out.
    const auto referer = tab.lastCommitedUrl();
    if (referer) {
        request.setHeader("Referer", *referer);
    }
    if (const auto userAgent = tab.currentUserAgent()) {
        request.setHeader("User-Agent", *userAgent);
    }
    // Title and referer are taken now, because the tab may show another page by the time the
    // response comes.
    const std::string title = tab.pageTitle();
    auto task = manager->defaultSession()->dataTask(std::move(request));
    QPointer<WebView> asked(&tab);
    manager->registerDataTaskCallbacks(
        *task,
        [asked, url, referer, title](const std::optional<net::HTTPURLResponse>& response,
                                     const std::optional<net::URLError>& error) {
            if (!asked) {
                return;
            }
            // A failed probe still leads to the prompt: the extension is worked out from the
            // response or the error, whichever came.
            const std::string name = PlayingMedia::fileName(title, PlayingMedia::probedExtension(response, error));
            asked->showDownloadPrompt(toQUrl(url), referer, name, true);
        },
        [] {});
    // The task starts only here, after its callbacks are registered, so an early response cannot
    // be missed.
    task->resume();
}

} // namespace vorn::shell
