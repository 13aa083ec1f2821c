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
/// id. A new section only inserts and removes rows, each run of neighbouring rows in one
/// step, and many scattered ones as one change of the layout; a row that stays is never
/// reset, since it updates itself from its download. GUI thread.
class DownloadsListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    /// The download's id, as a 64-bit number.
    static constexpr int TASK_ID_ROLE = Qt::UserRole + 1;

    explicit DownloadsListModel(QObject* parent = nullptr);

    /// Turns the rows shown into `section`'s rows.
    void apply(const DownloadSectionModel& section);
    /// The rows shown, as a section.
    [[nodiscard]] const DownloadSectionModel& section() const { return m_section; }
    /// The download of `row`, or none outside the rows.
    [[nodiscard]] std::shared_ptr<DownloadTask> taskAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    /// Row `row` keeps its place but shows another download with the same id.
    void taskReplaced(int row);

private:
    void removeRows(const std::vector<std::size_t>& highestFirst);
    void insertRows(const std::vector<std::size_t>& lowestFirst, const DownloadSectionModel& next);
    void relayout(const DownloadSectionModel& next, const DownloadListChanges& changes);

    DownloadSectionModel m_section;
};

} // namespace vorn::shell
