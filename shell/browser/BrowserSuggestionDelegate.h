#pragma once

#include <QStyledItemDelegate>

namespace vorn::shell {

/// Paints the suggestion list's rows as plain text: a section header in small grey
/// capitals; an item with its icon, its title and, below, its URL. GUI thread.
class BrowserSuggestionDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vorn::shell
