/*
 * Paints a file manager row by hand from the FileDescriptor that the model hands out under
 * DescriptorRole. lookOf decides between icon and thumbnail and picks the matching layout; paint
 * then works from left to right, with the check mark, if shown, pushing the rest aside. The order
 * and the selecting flag are plain stored values that are read on painting, so rows already on
 * screen keep their old look until the view repaints them.
 */
#include "shell/files/FileCellView.h"

#include "shell/app/Icons.h"
#include "shell/app/Theme.h"
#include "shell/files/FileListModel.h"
#include "shell/files/FileThumbnails.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace vorn::shell {
namespace {

constexpr int CHECK_AREA = 36;
constexpr int NAME_LEFT_GAP = 12;
constexpr int ICON_SIZE = 34;

// The model stores the pointer as a const void*, so it must be taken out as exactly that type
// before the cast. Where the role gives no value the result is null.
const FileDescriptor* descriptorOf(const QModelIndex& index) {
    return static_cast<const FileDescriptor*>(index.data(FileListModel::DescriptorRole).value<const void*>());
}

void paintCheckMark(QPainter& painter, const QRect& area, bool checked, const QPalette& palette) {
    // QRect::center() rounds down: an area 36 wide starting at 0 has its centre at 17, so the
    // circle runs from 6.5 to 27.5.
    const QRectF circle(area.center().x() - 10.5, area.center().y() - 10.5, 21, 21);
    // A checked row is painted in the selection colour: a white disc with a tick in it.
    painter.setPen(QPen(checked ? QColor(Qt::white) : palette.color(QPalette::PlaceholderText), 1.5));
    painter.setBrush(checked ? QColor(Qt::white) : QColor(Qt::transparent));
    painter.drawEllipse(circle);
    if (checked) {
        QPainterPath tick;
        // Three points make the tick, measured from the circle's edges. With the circle at 6.5 to
        // 27.5 they lie at x = 12, 15.5 and 22.5.
        tick.moveTo(circle.left() + 5.5, circle.center().y() + 0.5);
        tick.lineTo(circle.left() + 9, circle.bottom() - 6);
        tick.lineTo(circle.right() - 5, circle.top() + 6.5);
        painter.setPen(QPen(palette.color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
}

} // namespace

FileCellView::FileCellView(FileThumbnails& thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), m_thumbnails(thumbnails) {}

// Starts from the icon layout of the row and swaps in the thumbnail layout only once there is an
// image to draw. A null image therefore leaves both the icon and the layout that goes with it, and
// `canZoom` stays false.
FileCellView::Look FileCellView::lookOf(const FileDescriptor& file) const {
    Look look{.row = FileRow::make(file, m_order), .thumbnail = {}, .canZoom = false, .layout = {}};
    look.layout = look.row.layout;
    if (look.row.wantsThumbnail) {
        look.thumbnail = m_thumbnails.thumbnail(file);
        if (!look.thumbnail.isNull()) {
            look.canZoom = true;
            look.layout = FileRow::THUMBNAIL_LAYOUT;
        }
    }
    return look;
}

void FileCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* file = descriptorOf(index);
    if (!file) {
        return;
    }
    // initStyleOption also brings in the text of the index. Text and icon are emptied in this copy
    // because it serves only for the background panel; both are drawn by hand further down.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = {};
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const auto look = lookOf(*file);
    // The view uses the same painter for its other rows, so pen, font, brush and clip must be put
    // back. An early return added below would have to restore first.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect area = option.rect;
    if (m_selecting) {
        paintCheckMark(*painter, QRect(area.left(), area.top(), CHECK_AREA, area.height()),
                       option.state & QStyle::State_Selected, option.palette);
        // Only the left edge moves, so the icon and the text shift by 36 pixels while the right
        // margin, taken from option.rect, stays put.
        area.setLeft(area.left() + CHECK_AREA);
    }
    const QRect iconBox(area.left() + look.layout.iconPadding,
                        area.top() + (area.height() - FileRow::THUMBNAIL_HEIGHT) / 2, FileRow::THUMBNAIL_WIDTH,
                        FileRow::THUMBNAIL_HEIGHT);
    if (look.canZoom) {
        // The size in logical pixels, not image pixels: an image of 84 x 100 with a device pixel
        // ratio of 2 is drawn at 42 x 50. A smaller thumbnail is centred in the box without being
        // stretched.
        const QSizeF size = look.thumbnail.deviceIndependentSize();
        const QRectF target(iconBox.left() + (iconBox.width() - size.width()) / 2,
                            iconBox.top() + (iconBox.height() - size.height()) / 2, size.width(), size.height());
        QPainterPath rounded;
        rounded.addRoundedRect(target, 3, 3);
        painter->setClipPath(rounded);
        painter->drawImage(target, look.thumbnail);
        // The rounded clip must end here, or it would cut off the name and the detail line.
        painter->setClipping(false);
    } else {
        // The + 1 makes up for center() rounding down. In a box 42 wide starting at 0 the centre
        // is 20, so the icon starts at 20 - 17 + 1 = 4 and has 4 pixels free on both sides.
        const QRect iconRect(iconBox.center().x() - ICON_SIZE / 2 + 1, iconBox.center().y() - ICON_SIZE / 2 + 1,
                             ICON_SIZE, ICON_SIZE);
        const bool folder = look.row.icon == FileIcon::folder;
        const auto icon = folder ? Icons::tinted(fileIconName(look.row.icon), Theme::systemOrange())
                                 : Icons::named(fileIconName(look.row.icon));
        icon.paint(painter, iconRect);
    }

    const bool selectedText = option.state & QStyle::State_Selected;
    const QColor textColour = option.palette.color(selectedText ? QPalette::HighlightedText : QPalette::Text);
    const int textLeft = iconBox.right() + NAME_LEFT_GAP;
    // A very narrow column would give a negative width: a right edge at 60 and text from 70 make
    // -22, which becomes 0.
    const int textWidth = std::max(0, option.rect.right() - 12 - textLeft);
    QFont nameFont = option.font;
    nameFont.setPointSizeF(option.font.pointSizeF() * 1.08);
    painter->setFont(nameFont);
    painter->setPen(textColour);
    const QFontMetrics nameMetrics(nameFont);
    const auto name = index.data(Qt::DisplayRole).toString();
    // Eliding in the middle keeps the start of a long name and its extension readable.
    painter->drawText(QRect(textLeft, option.rect.top() + look.layout.nameTop, textWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(name, Qt::ElideMiddle, textWidth));
    if (!look.row.detail.empty()) {
        QFont detailFont = option.font;
        detailFont.setPointSizeF(option.font.pointSizeF() * 0.9);
        painter->setFont(detailFont);
        // On a selected row the detail line takes the colour of the name, which is meant to be
        // read on the highlight.
        painter->setPen(selectedText ? textColour : option.palette.color(QPalette::PlaceholderText));
        const QFontMetrics detailMetrics(detailFont);
        painter->drawText(QRect(textLeft, option.rect.top() + look.layout.nameTop + nameMetrics.height() + 4, textWidth,
                                detailMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(look.row.detail));
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(widget);
        focus.rect = option.rect.adjusted(1, 1, -1, -1);
        // Some styles draw the focus frame only when State_KeyboardFocusChange is set; adding it
        // shows the frame after a mouse click too.
        focus.state = option.state | QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = option.palette.color(selectedText ? QPalette::Highlight : QPalette::Base);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

// The height is the same for each row and does not depend on the index.
QSize FileCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), FileRow::HEIGHT};
}

} // namespace vorn::shell
