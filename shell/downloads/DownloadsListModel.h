#pragma once

#include "core/downloads/DownloadSectionModel.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace vorn {
class DownloadTask;
}

namespace vorn::shell {

/// The rows of the downloads list: one per live download, told apart by the download's
/// id. A new section only inserts and removes rows; a row that stays is never reset,
/// since it updates itself from its download. GUI thread.
class DownloadsListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    /// The download's id, as a 64-bit number.
    static constexpr int TASK_ID_ROLE = Qt::UserRole + 1;

    explicit DownloadsListModel(QObject* parent = nullptr);

    /// Turns the rows shown into `section`'s rows.
    void apply(const DownloadSectionModel& section);
    /// The download of `row`, or none outside the rows.
    [[nodiscard]] std::shared_ptr<DownloadTask> taskAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    /// Row `row` keeps its place but shows another download with the same id.
    void taskReplaced(int row);

private:
    std::vector<std::shared_ptr<DownloadTask>> m_rows;
};

} // namespace vorn::shell
