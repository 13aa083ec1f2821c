#pragma once

#include "core/browser/BookmarkEntryStore.h"
#include "core/browser/HistoryEntryStore.h"
#include "core/browser/HistorySections.h"
#include "core/foundation/Disposable.h"
#include "core/foundation/Relay.h"
#include "core/store/Database.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QToolButton;

namespace vorn {
class Settings;
} // namespace vorn

namespace vorn::shell {

class BrowserViewController;
class HistoryCellView;
class PageListModel;

/// The history and bookmarks screen: a window-modal dialog over the browser's window.
/// Two exclusive buttons switch between the visits, grouped by day under their headers,
/// and the bookmarks; the choice is kept in "historyTabIndex". A search field filters
/// both lists by URL or title, case ignored. Both lists follow the database live.
/// Clicking a row (or Enter) opens its URL in the browser's current tab and dismisses;
/// Delete deletes a row, F2 renames a bookmark, and a row's context menu offers the same.
/// Escape and the close button dismiss. GUI thread.
class HistoryBookmarksViewController final : public QDialog {
    Q_OBJECT

public:
    static constexpr int HISTORY_SEGMENT = 0;
    static constexpr int BOOKMARKS_SEGMENT = 1;
    static constexpr int SEGMENT_WIDTH = 100;

    struct Dependencies {
        DatabasePtr database;
        Settings& settings;
    };

    /// `parentController` is the browser whose current tab opens a chosen row.
    HistoryBookmarksViewController(Dependencies dependencies, BrowserViewController* parentController,
                                   QWidget* parent = nullptr);
    ~HistoryBookmarksViewController() override;

    /// Opens the screen over the window of `browser`; it deletes itself when dismissed.
    static HistoryBookmarksViewController* present(BrowserViewController& browser, Dependencies dependencies);

    /// Shows segment `segment` (0 history, 1 bookmarks) as if its button was clicked.
    void selectSegment(int segment);
    [[nodiscard]] int selectedSegment() const;
    /// Opens the record shown at `row` of `list` in the current tab, then dismisses
    /// (also when nothing could be opened).
    void openRow(const QListView& list, int row);
    /// Deletes the record shown at `row` of `list`; false when it is gone already.
    bool deleteRow(const QListView& list, int row);
    /// Asks for a new title of the bookmark shown at `row`; false for no bookmark there.
    bool renameRow(int row);

    [[nodiscard]] QListView* historyTable() const { return m_historyTable; }
    [[nodiscard]] QListView* bookmarkTable() const { return m_bookmarkTable; }
    [[nodiscard]] PageListModel* historyRows() const { return m_historyModel; }
    [[nodiscard]] PageListModel* bookmarkRows() const { return m_bookmarkModel; }
    [[nodiscard]] QLabel* emptyLabel() const { return m_emptyLabel; }
    [[nodiscard]] QLineEdit* searchField() const { return m_searchField; }
    [[nodiscard]] QToolButton* segmentButton(int segment) const;
    [[nodiscard]] QToolButton* closeButton() const { return m_closeButton; }
    /// The row menu while it is open.
    [[nodiscard]] QMenu* rowMenu() const { return m_rowMenu.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInterface();
    QListView* makeList(const char* objectName, PageListModel* model);
    void bindLists();
    void segmentChanged();
    void showHistory(const std::vector<HistorySection>& sections);
    void showBookmarks(const std::vector<PageRow>& rows);
    void applyVisibility();
    void showRowMenu(QListView& list, const QPoint& position);
    [[nodiscard]] QListView* shownTable() const;

    Dependencies m_dependencies;
    QPointer<BrowserViewController> m_parentController;
    HistoryEntryStore m_history;
    BookmarkEntryStore m_bookmarks;
    std::unique_ptr<HistorySections> m_sections;
    Relay<std::string> m_searchText;
    DisposeBag m_disposeBag;

    QButtonGroup* m_segmentControl = nullptr;
    QToolButton* m_closeButton = nullptr;
    QLineEdit* m_searchField = nullptr;
    QListView* m_historyTable = nullptr;
    QListView* m_bookmarkTable = nullptr;
    PageListModel* m_historyModel = nullptr;
    PageListModel* m_bookmarkModel = nullptr;
    HistoryCellView* m_cellView = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QPointer<QMenu> m_rowMenu;
};

} // namespace vorn::shell
