#pragma once

#include "core/browser/TabSet.h"

#include <QAbstractListModel>
#include <QImage>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace vorn::shell {

/// What one card of the tab grid shows, read when the card is made.
struct TabCard {
    /// The tab's UUID text.
    std::string id;
    /// The text under the card (plain text).
    QString site;
    /// The page's snapshot; null when the tab has none that could be read.
    QImage thumbnail;
    /// The site icon; null likewise.
    QImage favicon;
};

/// The tab grid's cards, one row per open tab in tab order, keyed by the tab's full id:
/// a new list of tabs inserts, removes and moves rows, and a card once made is never
/// made again while it stays. The selected tab's row says so. GUI thread.
class TabGridListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        /// The tab's UUID text (QString).
        idRole = Qt::UserRole + 1,
        /// The snapshot (QImage, null when there is none).
        thumbnailRole,
        /// The site icon (QImage, null when there is none).
        faviconRole,
        /// True for the selected tab's card.
        selectedRole,
    };
    /// The drag data type that carries a card's tab id within the grid.
    static constexpr const char* TAB_ID_MIME_TYPE = "application/x-vorn-tab-id";

    /// `configure` makes the card of a tab id when it first appears.
    explicit TabGridListModel(std::function<TabCard(const std::string& id)> configure, QObject* parent = nullptr);

    /// Shows `tabs` (already in tab order).
    void setTabs(const std::vector<BrowserTab>& tabs);
    /// Marks the card of `selectedId` as selected; a text that is no UUID selects none.
    void setSelectedId(const std::string& selectedId);

    /// The row of tab `id`, or −1.
    [[nodiscard]] int rowOf(const std::string& id) const;
    /// The tab id of `row` ("" out of range).
    [[nodiscard]] std::string idAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    /// The first card's site text as plain text and its tab id under `TAB_ID_MIME_TYPE`.
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;
    [[nodiscard]] Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    [[nodiscard]] bool isSelected(const TabCard& card) const;

    std::function<TabCard(const std::string& id)> m_configure;
    std::vector<TabCard> m_cards;
    std::string m_selectedId;
};

} // namespace vorn::shell
