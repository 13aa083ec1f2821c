#pragma once

#include "core/files/FileOrder.h"
#include "core/files/FileRow.h"

#include <QImage>
#include <QStyledItemDelegate>

namespace vorn::shell {

class FileThumbnails;

/// Paints the rows of a file manager screen, 60 pixels high: the icon or the thumbnail
/// in a 42 x 50 box, the name, and the detail line (the size, or the date while the
/// screen is ordered by date). During multiple selection each row shows a check mark
/// circle, filled when selected. GUI thread.
class FileCellView : public QStyledItemDelegate {
    Q_OBJECT

public:
    FileCellView(FileThumbnails& thumbnails, QObject* parent = nullptr);

    void setOrder(OrderType order) { m_order = order; }
    [[nodiscard]] OrderType order() const { return m_order; }
    void setSelecting(bool selecting) { m_selecting = selecting; }

    /// What the row of `file` shows, with `canZoom` telling that the icon is its thumbnail.
    struct Look {
        FileRow row;
        QImage thumbnail;
        bool canZoom = false;
        FileRowLayout layout;
    };
    [[nodiscard]] Look lookOf(const FileDescriptor& file) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    FileThumbnails& m_thumbnails;
    OrderType m_order = OrderType::byName;
    bool m_selecting = false;
};

} // namespace vorn::shell
