#pragma once

#include "shell/browser/TabGridListModel.h"

#include <QStyledItemDelegate>

#include <filesystem>
#include <string>

namespace vorn::shell {

class WebView;

/// Paints one card of the tab grid: the title bar with the site icon, the site text and
/// the close button over the page's snapshot, with the orange frame around the selected
/// tab's card and a lighter one around the keyboard's card. A click on the close button
/// asks to close the card's tab, a click elsewhere to open it. GUI thread.
class TabCellView final : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// The height of the card's title bar.
    static constexpr int CONTROL_HEIGHT = 34;
    /// Snapshots and icons larger than this on either side are not shown.
    static constexpr int MAX_IMAGE_SIDE = 4096;

    using QStyledItemDelegate::QStyledItemDelegate;

    /// The card of tab `id`: its site text, and its snapshot and site icon read from their
    /// files once, now. A tab that is gone gives a card with its id only.
    [[nodiscard]] static TabCard configure(const std::string& id, const WebView* tab);
    /// The image in `file`; null when the file is missing, empty, no image, cut short or
    /// larger than `MAX_IMAGE_SIDE` on a side (its pixels are never decoded then).
    [[nodiscard]] static QImage readImage(const std::filesystem::path& file);
    /// Where the close button of a card painted in `card` sits (also its hit area).
    [[nodiscard]] static QRect closeButtonRect(const QRect& card);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void openRequested(const QString& id);
    void closeRequested(const QString& id);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace vorn::shell
