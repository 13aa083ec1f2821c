/*
 * Flattens the suggestions' sections and items into one list that a Qt view can show. The rows
 * hold only positions; titles, URLs and icon names are read from the suggestions when the view
 * asks. The positions therefore have to be rebuilt after a change to the suggestions, inside a
 * model reset, so that the view drops what it knew of the old rows.
 */
#include "shell/browser/BrowserSuggestionsListModel.h"

namespace vorn::shell {

BrowserSuggestionsListModel::BrowserSuggestionsListModel(BrowserSuggestions& suggestions, QObject* parent)
    : QAbstractListModel(parent), m_suggestions(suggestions) {
    rebuild();
}

// A section of two items followed by a section of one gives five rows: header, item 0, item 1,
// header, item 0. An empty section still gets its header row.
void BrowserSuggestionsListModel::rebuild() {
    m_rows.clear();
    for (std::size_t section = 0; section < m_suggestions.sectionCount(); ++section) {
        m_rows.push_back({.section = section, .item = std::nullopt});
        for (std::size_t item = 0; item < m_suggestions.rowCount(section); ++item) {
            m_rows.push_back({.section = section, .item = item});
        }
    }
}

std::optional<BrowserSuggestionItem> BrowserSuggestionsListModel::item(int row) const {
    if (row < 0 || row >= rowCount() || !m_rows[static_cast<std::size_t>(row)].item) {
        return std::nullopt;
    }
    const Row& found = m_rows[static_cast<std::size_t>(row)];
    return m_suggestions.item(found.section, *found.item);
}

// `step` must not be 0, or the loop would stay on a header row forever.
std::optional<int> BrowserSuggestionsListModel::nextItemRow(int row, int step) const {
    for (int next = row + step; next >= 0 && next < rowCount(); next += step) {
        if (item(next)) {
            return next;
        }
    }
    return std::nullopt;
}

// A flat list has no children, so a valid parent, which would itself be a row, counts none.
int BrowserSuggestionsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant BrowserSuggestionsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    if (!row.item) {
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(m_suggestions.headerTitle(row.section).value_or(""));
        case isHeaderRole:
            return true;
        default:
            return {};
        }
    }
    const auto found = m_suggestions.item(row.section, *row.item);
    if (!found) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(found->title);
    case isHeaderRole:
        return false;
    case detailRole:
        return QString::fromStdString(found->url.value_or(""));
    case iconNameRole:
        return QString::fromStdString(BrowserSuggestions::iconName(
            *found, m_suggestions.section(row.section).value_or(BrowserSuggestionSection::suggestions)));
    default:
        return {};
    }
}

// Without flags a header can be neither highlighted nor chosen.
Qt::ItemFlags BrowserSuggestionsListModel::flags(const QModelIndex& index) const {
    if (!item(index.row())) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vorn::shell
