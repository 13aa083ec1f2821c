#pragma once

#include <QStyledItemDelegate>

namespace vorn::shell {

/// Paints the rows of the history and bookmarks lists (PageListModel) as plain text: a
/// day's header in bold on a faint band; a record with its title and, below, its URL in
/// grey, each on one line and elided, however long or odd the stored text is. GUI thread.
class HistoryCellView final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int HEADER_HEIGHT = 32;
    static constexpr int ROW_HEIGHT = 52;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// `text` as one line: line breaks and other control characters become spaces.
    [[nodiscard]] static QString oneLine(QString text);
};

} // namespace vorn::shell
