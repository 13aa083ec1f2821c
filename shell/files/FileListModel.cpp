/*
 * Holds the listed files and merges each new listing into them without a model reset, which would
 * cost the views their selection and current row. setRows removes, then reorders, then inserts;
 * each step relies on what the one before it left behind. Old and new rows are matched by
 * identity(). The reading side goes through descriptor(), which turns an index into a row or null.
 */
#include "shell/files/FileListModel.h"

#include "shell/files/FileClipboard.h"

#include <QMimeData>

#include <unordered_map>
#include <unordered_set>

namespace vorn::shell {

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

// Needs each identity to occur just once in `rows`. Example: with a, b, c held and c, a, d coming
// in, removal leaves a, c, the move gives c, a, and the insertion gives c, a, d.
void FileListModel::setRows(const std::vector<FileDescriptor>& rows) {
    removeVanished(rows);
    moveIntoOrder(rows);
    insertNew(rows);
    // Same identities in the same order now; redraw the rows that changed.
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        // The url is compared separately, so a row whose url alone differs is updated even if ==
        // finds the two equal.
        if (!(m_rows[row] == rows[row]) || m_rows[row].url != rows[row].url) {
            m_rows[row] = rows[row];
            const auto changed = index(static_cast<int>(row));
            emit dataChanged(changed, changed);
        }
    }
}

void FileListModel::removeVanished(const std::vector<FileDescriptor>& rows) {
    std::unordered_set<std::string> kept;
    for (const auto& row : rows) {
        kept.insert(row.identity());
    }
    // From the end, in runs, so that the indexes of the runs still to go stay valid.
    for (int last = static_cast<int>(m_rows.size()) - 1; last >= 0;) {
        if (kept.contains(m_rows[static_cast<std::size_t>(last)].identity())) {
            --last;
            continue;
        }
        // Widens the run towards the front. With a, b, c, d held and only a and d kept, `last`
        // stops at 2 and `first` goes down to 1, so b and c leave in one step and the search goes
        // on at 0.
        int first = last;
        while (first > 0 && !kept.contains(m_rows[static_cast<std::size_t>(first - 1)].identity())) {
            --first;
        }
        beginRemoveRows({}, first, last);
        // beginRemoveRows takes an inclusive last row, erase an exclusive end, hence the + 1.
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }
}

// Must run after removeVanished: rank.at throws for a held row that is not in `rows`.
void FileListModel::moveIntoOrder(const std::vector<FileDescriptor>& rows) {
    std::unordered_map<std::string, std::size_t> rank;
    for (std::size_t position = 0; position < rows.size(); ++position) {
        rank.emplace(rows[position].identity(), position);
    }
    // Most of the work is skipped when the rows that stay are already in order, which includes
    // having none or one. New rows do not matter here, since only held rows are compared.
    bool ordered = true;
    for (std::size_t row = 1; row < m_rows.size() && ordered; ++row) {
        ordered = rank.at(m_rows[row - 1].identity()) < rank.at(m_rows[row].identity());
    }
    if (ordered) {
        return;
    }
    // Has to come before persistentIndexList() is read, because selection models save their
    // selection as persistent indexes in answer to this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<FileDescriptor> reordered = m_rows;
    std::stable_sort(reordered.begin(), reordered.end(), [&](const FileDescriptor& a, const FileDescriptor& b) {
        return rank.at(a.identity()) < rank.at(b.identity());
    });
    std::unordered_map<std::string, int> newRow;
    for (std::size_t row = 0; row < reordered.size(); ++row) {
        newRow.emplace(reordered[row].identity(), static_cast<int>(row));
    }
    QModelIndexList from;
    QModelIndexList to;
    // Each old index is looked up in m_rows by its old row number, so this loop must finish before
    // m_rows is replaced.
    for (const auto& old : persistentIndexList()) {
        from.push_back(old);
        to.push_back(index(newRow.at(m_rows[static_cast<std::size_t>(old.row())].identity()), old.column()));
    }
    m_rows = std::move(reordered);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::insertNew(const std::vector<FileDescriptor>& rows) {
    // m_rows is now a subsequence of rows; walk both and insert what is missing, in runs.
    std::size_t row = 0;
    std::size_t position = 0;
    while (position < rows.size()) {
        if (row < m_rows.size() && m_rows[row].identity() == rows[position].identity()) {
            ++row;
            ++position;
            continue;
        }
        std::size_t end = position;
        // Collects new rows up to the next held one, or to the end when no held row is left. With
        // a, c held and a, b, b2, c wanted, row and position are 1 and `end` stops at 3, so rows 1
        // to 2 are inserted and both counters go on at 3.
        while (end < rows.size() && (row >= m_rows.size() || rows[end].identity() != m_rows[row].identity())) {
            ++end;
        }
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + (end - position) - 1));
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(row),
                      rows.begin() + static_cast<std::ptrdiff_t>(position),
                      rows.begin() + static_cast<std::ptrdiff_t>(end));
        endInsertRows();
        row += end - position;
        position = end;
    }
}

int FileListModel::rowOf(const std::string& name) const {
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].name == name) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

// Null for an invalid index, one of another model, such as a proxy, or a row out of range. The
// pointer leads into m_rows, so it must not be kept across setRows.
const FileDescriptor* FileListModel::descriptor(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= m_rows.size()) {
        return nullptr;
    }
    return &m_rows[static_cast<std::size_t>(index.row())];
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: items have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    const auto* row = descriptor(index);
    if (!row) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Bad bytes show as replacement characters; actions use the real path.
        return QString::fromUtf8(row->name.data(), static_cast<qsizetype>(row->name.size()));
    case DescriptorRole:
        // Passes the address and not a copy; the delegate reads the row through it while painting.
        return QVariant::fromValue(static_cast<const void*>(row));
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    auto flags = QAbstractListModel::flags(index);
    if (descriptor(index)) {
        flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

QStringList FileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files")};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<std::filesystem::path> items;
    for (const auto& index : indexes) {
        // Indexes without a row are left out of the drag.
        if (const auto* row = descriptor(index)) {
            items.push_back(row->url);
        }
    }
    return fileMimeData(items);
}

Qt::DropActions FileListModel::supportedDragActions() const {
    // With copy as the only action a drag cannot end as a move, after which the view would remove
    // the dragged rows.
    return Qt::CopyAction;
}

} // namespace vorn::shell
