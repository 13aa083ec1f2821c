#pragma once

#include "core/downloads/DownloadRowActions.h"
#include "core/foundation/Disposable.h"

#include <QWidget>

#include <filesystem>
#include <memory>

class QListView;
class QMenu;
class QModelIndex;
class QToolButton;

namespace vorn {
class DownloadTask;
}

namespace vorn::shell {

class DownloadCellView;
class DownloadsListModel;

/// The downloads tab: every live download, newest first, one row each, bound to the
/// stored download records; and what a user does with downloads: add one by URL,
/// redownload, copy a URL, give a paused or failed download a new URL, show a finished
/// file, remove a download with or without its file, clear all completed ones. A click
/// on a row opens its action sheet; its context menu offers the same, and the Delete
/// key removes the selected download (the swipe action of touch screens). GUI thread.
class DownloadsViewController : public QWidget {
    Q_OBJECT

public:
    explicit DownloadsViewController(QWidget* parent = nullptr);
    ~DownloadsViewController() override;

    [[nodiscard]] QListView* tableView() const { return m_tableView; }
    [[nodiscard]] DownloadsListModel* model() const { return m_model; }
    /// The row widget of `row`, or none.
    [[nodiscard]] DownloadCellView* cellAt(int row) const;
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
    void rowsAboutToBeRemoved(int first, int last);
    void fadeOut(QWidget* cell);
    [[nodiscard]] std::shared_ptr<DownloadTask> taskOfRow(const QModelIndex& index) const;

    QListView* m_tableView;
    DownloadsListModel* m_model;
    QToolButton* m_addButton;
    QToolButton* m_moreButton;
    DisposeBag m_disposeBag;
};

} // namespace vorn::shell
