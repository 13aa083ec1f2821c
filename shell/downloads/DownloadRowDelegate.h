#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>

namespace vorn::shell {

class DownloadCellView;

/// Paints the rows of the downloads list from their cells (DownloadCellView), 83 pixels
/// high: the file name (elided in the middle, the whole name as tool tip), the status
/// word or the speed and size line, the parts with the connection icon, the segmented
/// bar, and the pause/resume button, which is painted and hit-tested here rather than
/// being a widget. Every part keeps its place whatever shows, so a row does not move
/// when its download changes state. GUI thread.
class DownloadRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// Where each part of a row goes, in the view's coordinates.
    struct Layout {
        QRect fileName;
        QRect detail; ///< the status word or the speed and size line
        QRect parts;  ///< the connection icon and the number of parts, right-aligned
        QRect bar;
        QRect button;
    };

    /// `cellFor` gives the cell of a row on screen (none while it has none);
    /// `opacityFor` how opaque the row is drawn (1 but while it fades in).
    DownloadRowDelegate(std::function<DownloadCellView*(const QModelIndex&)> cellFor,
                        std::function<double(const QModelIndex&)> opacityFor, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    /// The parts of the row at `rowRect`, in the fonts of `option`.
    [[nodiscard]] Layout layout(const QStyleOptionViewItem& option, const QRect& rowRect) const;
    /// The file name as painted into `width` pixels: elided in the middle when too long.
    [[nodiscard]] QString shownFileName(const QStyleOptionViewItem& option, const QString& name, int width) const;
    /// Whether `point` (view coordinates) hits the shown button of the row at `rowRect`.
    [[nodiscard]] bool hitsButton(const QStyleOptionViewItem& option, const QModelIndex& index, const QRect& rowRect,
                                  const QPoint& point) const;

private:
    [[nodiscard]] static QFont nameFont(const QFont& base);
    [[nodiscard]] static QFont detailFont(const QFont& base);

    std::function<DownloadCellView*(const QModelIndex&)> m_cellFor;
    std::function<double(const QModelIndex&)> m_opacityFor;
    QIcon m_pauseIcon;
    QIcon m_playIcon;
    QIcon m_connectionIcon;
};

} // namespace vorn::shell
