/*
 * Holds a flat row list that setSections and setRows each build afresh and hand to show, which
 * swaps it in with a model reset. A row with a record in `page` is a record row; one without is a
 * header, and data, flags and page go by that alone. m_pageCount is counted during the reset, so
 * it matches the rows when views read them again.
 */
#include "shell/browser/PageListModel.h"

#include <algorithm>

namespace vorn::shell {

void PageListModel::setSections(const std::vector<HistorySection>& sections) {
    // Two sections with two and one items become five rows: header, record, record, header,
    // record; pageCount is then 3. A section without items still gets its header row.
    std::vector<Row> rows;
    for (const auto& section : sections) {
        rows.push_back({.header = section.header, .page = std::nullopt});
        for (const auto& item : section.items) {
            rows.push_back({.header = {}, .page = item});
        }
    }
    show(std::move(rows));
}

void PageListModel::setRows(const std::vector<PageRow>& rows) {
    std::vector<Row> shown;
    shown.reserve(rows.size());
    for (const auto& row : rows) {
        shown.push_back({.header = {}, .page = row});
    }
    show(std::move(shown));
}

void PageListModel::show(std::vector<Row> rows) {
    // A reset makes views drop their current index and selection, so equal content must leave
    // before beginResetModel. Rows compare by header and whole record, in order.
    if (rows == m_rows) {
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_pageCount =
        static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.page; }));
    endResetModel();
}

std::optional<PageRow> PageListModel::page(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return std::nullopt;
    }
    return m_rows[static_cast<std::size_t>(row)].page;
}

int PageListModel::rowOf(const std::string& id) const {
    // Headers are skipped, and the first match wins should an id occur twice.
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&id](const Row& row) { return row.page && row.page->id == id; });
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

int PageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant PageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) {
        return {};
    }
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(row.page ? row.page->title : row.header);
    case isHeaderRole:
        return !row.page;
    case urlRole:
        return row.page ? QString::fromStdString(row.page->url) : QString();
    case idRole:
        return row.page ? QString::fromStdString(row.page->id) : QString();
    default:
        return {};
    }
}

Qt::ItemFlags PageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) {
        return Qt::NoItemFlags;
    }
    // A header is neither chosen nor stepped onto by the keys.
    return m_rows[static_cast<std::size_t>(index.row())].page ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                              : Qt::NoItemFlags;
}

} // namespace vorn::shell
