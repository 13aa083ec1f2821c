#pragma once

#include "core/browser/HistorySections.h"

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <vector>

namespace vorn::shell {

/// The rows of the history or the bookmarks list: for history, each day's header row
/// followed by its visits; for bookmarks, the bookmarks alone. Rows are told apart by
/// their whole record id. A new content that equals the shown one changes nothing, so
/// an unrelated database change keeps the list where it is. GUI thread.
class PageListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        /// True for a day's header row.
        isHeaderRole = Qt::UserRole + 1,
        /// The record's stored URL text (the one opened, never the painted one).
        urlRole,
        /// The record's id.
        idRole,
    };

    using QAbstractListModel::QAbstractListModel;

    /// Shows the history `sections`, each under its header.
    void setSections(const std::vector<HistorySection>& sections);
    /// Shows `rows` without headers.
    void setRows(const std::vector<PageRow>& rows);

    /// The record shown at `row`; none for a header row or out of range.
    [[nodiscard]] std::optional<PageRow> page(int row) const;
    /// The row that shows the record `id`, or −1.
    [[nodiscard]] int rowOf(const std::string& id) const;
    /// How many records (not headers) are shown.
    [[nodiscard]] int pageCount() const { return m_pageCount; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        /// The header text; empty for a record row.
        std::string header;
        std::optional<PageRow> page;
        bool operator==(const Row&) const = default;
    };
    void show(std::vector<Row> rows);

    std::vector<Row> m_rows;
    int m_pageCount = 0;
};

} // namespace vorn::shell
