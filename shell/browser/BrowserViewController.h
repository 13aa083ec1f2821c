#pragma once

#include "core/browser/AddressBarModel.h"
#include "core/browser/BookmarkEntryStore.h"
#include "core/browser/BottomBar.h"
#include "core/browser/BrowserSuggestions.h"
#include "core/browser/HistoryEntryStore.h"
#include "core/browser/SearchEngine.h"
#include "core/browser/SearchSuggestionClient.h"
#include "core/browser/ShareSheet.h"
#include "core/browser/TabSet.h"
#include "core/foundation/Disposable.h"
#include "core/store/Database.h"
#include "shell/browser/BrowserTabHost.h"
#include "shell/browser/WebView.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QListView;
class QMenu;
class QVariant;

namespace vorn {
class Analytics;
struct BottomBarMove;
} // namespace vorn

namespace vorn::shell {

class AddressBar;
class BrowserBottomBar;
class BrowserSuggestionsListModel;
class PopupBannerView;
class WheelDragWatcher;

/// What the screen's buttons open; screens of their own fill them in. Each may be empty.
struct BrowserScreenHooks {
    /// The tabs button: the tab grid.
    std::function<void()> showTabGrid;
    /// The bookmarks button: the history and bookmarks screen.
    std::function<void()> showHistoryBookmarks;
    /// A page activity of the share menu for the page of `tab` (none when it is gone).
    std::function<void(const ShareActivity& activity, const ShareSheet& sheet, WebView* tab)> performShareActivity;
};

/// What the browser screen works with; wired once in main (or by a test).
struct BrowserScreenServices {
    /// Given to every tab.
    WebViewServices tab;
    /// Holds the tab records, the history and the bookmarks.
    DatabasePtr database;
    SearchEndpoints endpoints;
    /// Receives "Blob Detected".
    std::shared_ptr<Analytics> analytics;
    BrowserScreenHooks hooks;
};

/// The browser screen, in the window's first tab: every open tab (one `WebView` each,
/// under its id), exactly one of them shown in the tab container, the address bar with
/// its suggestion list above it, the bottom bar below that slides away as the page is
/// dragged, the popup banner, the share menu and the two-second check for playing media.
/// The tab set and its records are `TabSet`'s. Made once and alive for the whole run.
/// GUI thread.
class BrowserViewController final : public QWidget, public BrowserTabHost {
    Q_OBJECT

public:
    static constexpr int SLIDE_MS = 350;
    static constexpr int MEDIA_POLL_MS = 2000;

    /// Loads the screen: restores the stored tabs, shows the remembered one (or a new tab)
    /// and starts the media check.
    explicit BrowserViewController(BrowserScreenServices services, QWidget* parent = nullptr);
    ~BrowserViewController() override;

    // --- Tabs (also for the tab grid and the settings screen).
    std::string newTab() override;
    void selectTab(const std::string& id, bool animated) override;
    void closeTab(const std::string& id);
    void closeAllTabs();
    void closeOtherTabs();
    [[nodiscard]] WebView* currentWebView() const;
    [[nodiscard]] WebView* webView(const std::string& id) override;
    /// Every open tab by order number, after each change.
    [[nodiscard]] const Relay<std::vector<BrowserTab>>& webViews() const { return m_tabSet.tabs(); }
    /// The selected tab's id, after each selection.
    [[nodiscard]] const Relay<std::string>& selectedView() const { return m_tabSet.selectedId(); }
    [[nodiscard]] const TabSet& tabSet() const { return m_tabSet; }
    /// The tab set to reorder (the tab grid's drop); opening, selecting and closing go
    /// through the operations above, which keep the pages in step.
    [[nodiscard]] TabSet& tabSet() { return m_tabSet; }
    /// Blocks until the tab records handed over so far are written (the quit's last step).
    void waitUntilTabRecordsWritten() const { m_tabSet.waitUntilWritten(); }

    // --- The tab's host.
    void showPopupBlockedBanner() override;
    void showBottomBar() override;
    [[nodiscard]] std::string searchEngineHomeURL() override { return m_engine.homeURL(); }
    [[nodiscard]] std::optional<std::string> capturedUserAgent() override { return m_capturedUserAgent; }
    [[nodiscard]] QueuePtr serialScheduler() override { return m_tabRecordQueue; }
    void updateTabEntryUrl(const std::string& id, const std::optional<std::string>& url) override;

    // --- Address bar, suggestions, sharing and media.
    /// Opens the committed text: an address when it looks like one, else a search.
    void openTypedText();
    void reloadCurrentPage();
    void showShareSheet();
    /// One tick of the media check.
    void checkPlayingMedia();

    [[nodiscard]] AddressBar* addressBar() const { return m_addressBar; }
    [[nodiscard]] QListView* suggestionList() const { return m_suggestionList; }
    [[nodiscard]] BrowserBottomBar* bottomBar() const { return m_bottomBar; }
    [[nodiscard]] const BottomBar& bottomBarState() const { return m_bar; }
    [[nodiscard]] PopupBannerView* popupBanner() const { return m_banner; }
    /// The share menu while it is open.
    [[nodiscard]] QMenu* shareMenu() const { return m_shareMenu.data(); }
    [[nodiscard]] QWidget* tabContainer() const { return m_container; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInterface();
    void restoreTabs();
    void captureUserAgent();
    WebView* makeTab(const std::string& id);
    void applyChange(const TabSetChange& change);
    void bindShownTab(WebView& tab);

    void beginEditing();
    void endEditing();
    void cancelEditing();
    void textEdited(const QString& text);
    void commitOrChoose();
    void moveHighlight(int step);
    void updateSuggestions(const std::string& text);
    void didSelectSuggestion(const BrowserSuggestionItem& item);
    void setSuggestionsVisible(bool visible);
    void applyAddressBar();
    void open(const std::string& url);

    void handleWebViewScroll(double yOffset);
    void handleWindowTap();
    void moveBottomBar(const std::optional<BottomBarMove>& move);

    void handlePlayingMediaSource(WebView& tab, const QVariant& result);
    void probeMedia(WebView& tab, const std::string& url);

    BrowserScreenServices m_services;
    SearchEngine m_engine;
    HistoryEntryStore m_history;
    BookmarkEntryStore m_bookmarks;
    QueuePtr m_tabRecordQueue;
    TabSet m_tabSet;
    AddressBarModel m_address;
    BrowserSuggestions m_suggestions;
    SearchSuggestionClient m_suggestionClient;
    BottomBar m_bar;
    std::optional<std::string> m_capturedUserAgent;

    std::map<std::string, WebView*> m_views;
    DisposeBag m_disposeBag;
    DisposeBag m_tempBag;
    QMetaObject::Connection m_scrollConnection;

    AddressBar* m_addressBar = nullptr;
    QWidget* m_container = nullptr;
    QListView* m_suggestionList = nullptr;
    BrowserSuggestionsListModel* m_suggestionModel = nullptr;
    BrowserBottomBar* m_bottomBar = nullptr;
    PopupBannerView* m_banner = nullptr;
    WheelDragWatcher* m_dragWatcher = nullptr;
    QPointer<QMenu> m_shareMenu;
    QTimer m_mediaTimer;
};

} // namespace vorn::shell
