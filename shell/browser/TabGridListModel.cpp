/*
 * Keeps the cards in step with the tab list by small row changes in place of a reset, so views
 * keep their current index and scroll position. setTabs first drops cards whose tab is gone, then
 * settles the rows from the top, calling m_configure for ids that have no card yet. The selection
 * is stored as an id apart from the cards, and data works it out for each row, so it may be set
 * before its card exists.
 */
#include "shell/browser/TabGridListModel.h"

#include "core/foundation/Uuid.h"

#include <QMimeData>

#include <algorithm>
#include <unordered_set>

namespace vorn::shell {

TabGridListModel::TabGridListModel(std::function<TabCard(const std::string& id)> configure, QObject* parent)
    : QAbstractListModel(parent), m_configure(std::move(configure)) {}

void TabGridListModel::setTabs(const std::vector<BrowserTab>& tabs) {
    std::unordered_set<std::string> wanted;
    for (const BrowserTab& tab : tabs) {
        wanted.insert(tab.id);
    }
    // From the bottom up, so that erasing a row does not shift those still to be checked.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (!wanted.count(m_cards[static_cast<std::size_t>(row)].id)) {
            beginRemoveRows({}, row, row);
            m_cards.erase(m_cards.begin() + row);
            endRemoveRows();
        }
    }
    // Walks the new order: a card further down moves up into place, a tab without a card
    // gets a new one.
    for (std::size_t place = 0; place < tabs.size(); ++place) {
        const std::string& id = tabs[place].id;
        const int target = static_cast<int>(place);
        const int current = rowOf(id);
        if (current == target) {
            continue;
        }
        if (current > target) {
            // Qt wants the row before which the card lands. For a move upwards that is the target
            // itself; a move down would need one more.
            beginMoveRows({}, current, current, {}, target);
            auto card = std::move(m_cards[static_cast<std::size_t>(current)]);
            m_cards.erase(m_cards.begin() + current);
            m_cards.insert(m_cards.begin() + target, std::move(card));
            endMoveRows();
        } else if (current < 0) {
            beginInsertRows({}, target, target);
            TabCard card = m_configure(id);
            // Set again whatever m_configure returned, as later lookups and moves depend on the
            // id.
            card.id = id;
            m_cards.insert(m_cards.begin() + target, std::move(card));
            endInsertRows();
        }
    }
}

void TabGridListModel::setSelectedId(const std::string& selectedId) {
    // Found before the id changes, so that the old card is repainted without its frame as well as
    // the new one with it.
    const int before = rowOf(m_selectedId);
    m_selectedId = selectedId;
    for (const int row : {before, rowOf(m_selectedId)}) {
        if (row >= 0) {
            emit dataChanged(index(row), index(row), {selectedRole});
        }
    }
}

bool TabGridListModel::isSelected(const TabCard& card) const {
    // Ignores case, since the hex digits of a UUID mean the same in either.
    return isUuidString(m_selectedId) &&
           QString::fromStdString(m_selectedId).compare(QString::fromStdString(card.id), Qt::CaseInsensitive) == 0;
}

int TabGridListModel::rowOf(const std::string& id) const {
    const auto found = std::find_if(m_cards.begin(), m_cards.end(), [&](const TabCard& card) { return card.id == id; });
    return found == m_cards.end() ? -1 : static_cast<int>(found - m_cards.begin());
}

std::string TabGridListModel::idAt(int row) const {
    return row >= 0 && row < rowCount() ? m_cards[static_cast<std::size_t>(row)].id : std::string();
}

int TabGridListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_cards.size());
}

QVariant TabGridListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TabCard& card = m_cards[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return card.site;
    case idRole:
        return QString::fromStdString(card.id);
    case thumbnailRole:
        return card.thumbnail;
    case faviconRole:
        return card.favicon;
    case selectedRole:
        return isSelected(card);
    default:
        return {};
    }
}

Qt::ItemFlags TabGridListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

QStringList TabGridListModel::mimeTypes() const {
    return {QString::fromLatin1(TAB_ID_MIME_TYPE)};
}

QMimeData* TabGridListModel::mimeData(const QModelIndexList& indexes) const {
    // Null means there is nothing to drag; otherwise the caller owns the returned object.
    if (indexes.isEmpty() || !indexes.front().isValid() || indexes.front().row() >= rowCount()) {
        return nullptr;
    }
    const TabCard& card = m_cards[static_cast<std::size_t>(indexes.front().row())];
    auto* data = new QMimeData;
    data->setText(card.site);
    data->setData(QString::fromLatin1(TAB_ID_MIME_TYPE), QByteArray::fromStdString(card.id));
    return data;
}

} // namespace vorn::shell
