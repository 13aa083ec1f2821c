#pragma once

#include "core/downloads/DownloadRowActions.h"
#include "core/foundation/Disposable.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QLabel;
class QListView;
class QKeyEvent;
class QMenu;
class QModelIndex;
class QTimer;
class QToolButton;

namespace vorn {
class DownloadTask;
}

namespace vorn::shell {

class DownloadCellView;
class DownloadRowDelegate;
class DownloadsListModel;

/// The downloads tab: every live download, newest first, one row each, bound to the
/// stored download records; and what a user does with downloads: add one by URL,
/// redownload, copy a URL, give a paused or failed download a new URL, show a finished
/// file, remove a download with or without its file, clear all completed ones. A click
/// on a row opens its action sheet, and so does Enter on the selected row; its context
/// menu offers the same, the Delete key removes the selected download (the swipe action
/// of touch screens), and Space presses the row's pause/resume button. The rows are
/// painted (DownloadRowDelegate) from cells made only for the rows on screen. GUI thread.
class DownloadsViewController : public QWidget {
    Q_OBJECT

public:
    explicit DownloadsViewController(QWidget* parent = nullptr);
    ~DownloadsViewController() override;

    [[nodiscard]] QListView* tableView() const { return m_tableView; }
    [[nodiscard]] DownloadsListModel* model() const { return m_model; }
    /// The cell that shows `row` (made when the row has none yet), or none outside the rows.
    [[nodiscard]] DownloadCellView* cellAt(int row) const;
    /// How many cells exist now: about the rows on screen, however many rows there are.
    [[nodiscard]] std::size_t cellCount() const { return m_cells.size() + m_spareCells.size(); }
    [[nodiscard]] DownloadRowDelegate* rowDelegate() const { return m_delegate; }
    [[nodiscard]] QToolButton* addButton() const { return m_addButton; }
    [[nodiscard]] QToolButton* moreButton() const { return m_moreButton; }

    /// The action sheet of one row.
    virtual void showActions(const std::shared_ptr<DownloadTask>& task);
    /// The Add Download prompt.
    virtual void promptAddDownload();
    /// The Refresh URL prompt for one download.
    virtual void promptRefreshUrl(const std::shared_ptr<DownloadTask>& task);
    /// The other-actions sheet ("Clear All Completed").
    virtual void showOtherActions();

    /// The context menu of one row (owned by the caller); entries that need the row's
    /// download look it up again when chosen.
    [[nodiscard]] std::unique_ptr<QMenu> makeContextMenu(const QModelIndex& index);
    /// The trailing swipe action of one row: removes the row's download. False, and
    /// nothing done, when the row shows none.
    bool performSwipeAction(const QModelIndex& index);
    /// Removes every completed download; their files stay.
    void clearAllCompleted();
    /// Switches to the files tab at the file's folder.
    void showFileInFiles(const std::filesystem::path& file);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindList();
    void perform(DownloadRowAction action, const std::shared_ptr<DownloadTask>& task);
    void rowsInserted(int first, int last);
    void rowsAboutToGo();
    void fadeOutShownRows();
    void releaseHiddenCells();
    void scheduleCellRelease();
    void animate();
    void startAnimating();
    [[nodiscard]] std::pair<int, int> rowsOnScreen() const;
    [[nodiscard]] DownloadCellView* cellFor(const QModelIndex& index) const;
    [[nodiscard]] double opacityFor(const QModelIndex& index) const;
    [[nodiscard]] std::shared_ptr<DownloadTask> taskOfRow(const QModelIndex& index) const;
    bool handleKey(const QKeyEvent& key);
    bool handleButtonPress(QEvent* event);

    QListView* m_tableView;
    DownloadsListModel* m_model;
    DownloadRowDelegate* m_delegate;
    QToolButton* m_addButton;
    QToolButton* m_moreButton;
    QTimer* m_animation;
    // The cells of the rows on screen by download id, and cells ready for reuse. Cells are
    // made while rows are painted, which a const paint reaches through these.
    mutable std::unordered_map<std::int64_t, DownloadCellView*> m_cells;
    mutable std::vector<DownloadCellView*> m_spareCells;
    bool m_releaseScheduled = false;
    // Rows fading in, by download id, since when.
    std::unordered_map<std::int64_t, std::chrono::steady_clock::time_point> m_fadingIn;
    // The row whose button a mouse press went to, until the release.
    QPersistentModelIndex m_pressedButton;
    bool m_fadeOutTaken = false;
    DisposeBag m_disposeBag;
};

} // namespace vorn::shell
