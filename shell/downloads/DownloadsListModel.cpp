#include "shell/downloads/DownloadsListModel.h"

#include "core/downloads/DownloadTask.h"
#include "shell/downloads/DownloadCellView.h"

#include <QSize>

namespace vorn::shell {

DownloadsListModel::DownloadsListModel(QObject* parent) : QAbstractListModel(parent) {}

void DownloadsListModel::apply(const DownloadSectionModel& section) {
    DownloadSectionModel shown;
    shown.items = m_rows;
    const DownloadListChanges changes = diffDownloadRows(shown.rowKeys(), section.rowKeys());
    if (changes.reset) {
        beginResetModel();
        m_rows = section.items;
        endResetModel();
        return;
    }
    for (const std::size_t row : changes.removed) {
        const int position = static_cast<int>(row);
        beginRemoveRows({}, position, position);
        m_rows.erase(m_rows.begin() + position);
        endRemoveRows();
    }
    for (const std::size_t row : changes.inserted) {
        const int position = static_cast<int>(row);
        beginInsertRows({}, position, position);
        m_rows.insert(m_rows.begin() + position, section.items[row]);
        endInsertRows();
    }
    for (const std::size_t row : changes.reconfigured) {
        m_rows[row] = section.items[row];
        emit taskReplaced(static_cast<int>(row));
    }
}

std::shared_ptr<DownloadTask> DownloadsListModel::taskAt(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return nullptr;
    }
    return m_rows[static_cast<std::size_t>(row)];
}

int DownloadsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DownloadsListModel::data(const QModelIndex& index, int role) const {
    const auto task = taskAt(index.row());
    if (!index.isValid() || !task) {
        return {};
    }
    switch (role) {
    case Qt::SizeHintRole:
        return QSize(0, DownloadCellView::ROW_HEIGHT);
    case TASK_ID_ROLE:
        return QVariant::fromValue<qint64>(task->id);
    case Qt::AccessibleTextRole:
        return QString::fromStdString(task->fileName.value());
    default:
        return {};
    }
}

} // namespace vorn::shell
