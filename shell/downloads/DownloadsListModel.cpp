/*
 * Holds the section being shown and turns it into a new one, telling the views about each step.
 * apply() compares the row keys of both and takes one of three ways: a reset, removals and then
 * insertions run by run, or one change of the layout. Downloads replaced under the same key are
 * swapped last, when the rows already stand in their final places. Rows may be added or taken out
 * only between the matching begin and end signals, since the views read m_section through
 * rowCount() and data().
 */
#include "shell/downloads/DownloadsListModel.h"

#include "core/downloads/DownloadTask.h"
#include "shell/downloads/DownloadCellView.h"

#include <QSize>

namespace vorn::shell {
namespace {

// Beyond this many separate runs of rows, a change is told as one new layout: each run
// told on its own costs the view a pass over its rows.
constexpr std::size_t MOST_RUNS = 16;

// Runs of neighbouring indices, as (first, last), in the order the indices come.
std::vector<std::pair<std::size_t, std::size_t>> runsOf(const std::vector<std::size_t>& indices, bool descending) {
    // Descending {7, 6, 5, 2} gives (5, 7) and (2, 2); ascending {2, 3, 9} gives (2, 3) and (9,
    // 9). The first of a run is its lower index in both cases.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const std::size_t index : indices) {
        if (!runs.empty()) {
            auto& run = runs.back();
            // Written with + 1, since run.first - 1 would wrap around at row 0.
            if (descending && index + 1 == run.first) {
                run.first = index;
                continue;
            }
            if (!descending && index == run.second + 1) {
                run.second = index;
                continue;
            }
        }
        runs.emplace_back(index, index);
    }
    return runs;
}

} // namespace

DownloadsListModel::DownloadsListModel(QObject* parent) : QAbstractListModel(parent) {}

void DownloadsListModel::apply(const DownloadSectionModel& section) {
    const DownloadListChanges changes = diffDownloadRows(m_section.rowKeys(), section.rowKeys());
    if (changes.empty()) {
        return;
    }
    if (changes.reset) {
        // A reset takes the new section whole, so replaced downloads need no signal of their own.
        beginResetModel();
        m_section = section;
        endResetModel();
        return;
    }
    // Removals and insertions count together: 10 runs and 7 runs make 17 and go to relayout(),
    // while 16 in all are still told one by one.
    if (runsOf(changes.removed, true).size() + runsOf(changes.inserted, false).size() > MOST_RUNS) {
        relayout(section, changes);
    } else {
        // Removed indices count in the old rows and inserted ones in the new, so the removals must
        // come first.
        removeRows(changes.removed);
        insertRows(changes.inserted, section);
    }
    // Both ways above keep the old object for a row that stays, so the new one is put in here;
    // these indices count in the new rows.
    for (const std::size_t row : changes.reconfigured) {
        m_section.items[row] = section.items[row];
        emit taskReplaced(static_cast<int>(row));
    }
}

void DownloadsListModel::removeRows(const std::vector<std::size_t>& highestFirst) {
    auto& rows = m_section.items;
    // From the bottom up, so the indices still to come stay right: with {7, 6, 2}, taking out 6 to
    // 7 leaves row 2 where it was.
    for (const auto& [first, last] : runsOf(highestFirst, true)) {
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first),
                   rows.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        endRemoveRows();
    }
}

void DownloadsListModel::insertRows(const std::vector<std::size_t>& lowestFirst, const DownloadSectionModel& next) {
    auto& rows = m_section.items;
    // From the top down: once the lower runs are in, `first` is the place of the run both in
    // `next` and here.
    for (const auto& [first, last] : runsOf(lowestFirst, false)) {
        beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(first),
                    next.items.begin() + static_cast<std::ptrdiff_t>(first),
                    next.items.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        endInsertRows();
    }
}

void DownloadsListModel::relayout(const DownloadSectionModel& next, const DownloadListChanges& changes) {
    // The rows that stay keep their order, so each old row's new place follows from the
    // rows removed before it and the rows inserted before its new place.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Both lists become flags by row, so the walks below need no searching.
    const std::size_t before = m_section.items.size();
    std::vector<bool> removed(before, false);
    for (const std::size_t row : changes.removed) {
        removed[row] = true;
    }
    std::vector<bool> inserted(next.items.size(), false);
    for (const std::size_t row : changes.inserted) {
        inserted[row] = true;
    }
    // Rows A B C D turning into X A C D, with 1 removed and 0 inserted, give the places 1, -1, 2
    // and 3.
    std::vector<int> newPlace(before, -1);
    std::size_t target = 0;
    for (std::size_t row = 0; row < before; ++row) {
        if (removed[row]) {
            continue;
        }
        while (target < inserted.size() && inserted[target]) {
            ++target;
        }
        newPlace[row] = static_cast<int>(target++);
    }
    // The views' current row and selection and the cells' rows are persistent indexes; that of a
    // removed row becomes invalid.
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex& index : kept) {
        const int place = index.row() >= 0 && static_cast<std::size_t>(index.row()) < before
                              ? newPlace[static_cast<std::size_t>(index.row())]
                              : -1;
        moved.append(place < 0 ? QModelIndex() : createIndex(place, 0));
    }
    std::vector<std::shared_ptr<DownloadTask>> rows;
    rows.reserve(next.items.size());
    std::size_t old = 0;
    for (std::size_t row = 0; row < next.items.size(); ++row) {
        if (inserted[row]) {
            rows.push_back(next.items[row]);
            continue;
        }
        // Each row of `next` that is not inserted takes the next old row that stays. The two lists
        // must agree on this, or `old` would run past the end.
        while (removed[old]) {
            ++old;
        }
        rows.push_back(m_section.items[old++]);
    }
    m_section.items = std::move(rows);
    // Comes after the rows are replaced and before layoutChanged, on which the views read their
    // indexes again.
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::shared_ptr<DownloadTask> DownloadsListModel::taskAt(int row) const {
    if (row < 0 || row >= static_cast<int>(m_section.items.size())) {
        return nullptr;
    }
    return m_section.items[static_cast<std::size_t>(row)];
}

int DownloadsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_section.items.size());
}

QVariant DownloadsListModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, for which taskAt() gives none.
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
