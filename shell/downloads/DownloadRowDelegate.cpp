/*
 * Draws one downloads row from the state its cell holds and tells where the row's button is.
 * Painting, tool tips and hit tests take their rectangles from the same layout(), and both fonts
 * come from one pair of helpers, so what is measured is what is drawn. The cell and the opacity of
 * a row are asked for through two callbacks at each use, and nothing about a row is kept between
 * calls. A row without a cell gets at most its selection colour, takes no button press and shows
 * no tip.
 */
#include "shell/downloads/DownloadRowDelegate.h"

#include "shell/app/Icons.h"
#include "shell/app/Theme.h"
#include "shell/downloads/DownloadCellView.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vorn::shell {
namespace {

const QColor SECONDARY_TEXT(0x8e, 0x8e, 0x93);
constexpr int LEFT_MARGIN = 16;
constexpr int RIGHT_MARGIN = 12;
constexpr int SPACING = 10;
constexpr int LINE_SPACING = 6;
constexpr int BAR_HEIGHT = 4;
constexpr int BUTTON_SIZE = 40;
constexpr int BUTTON_ICON_SIZE = 30;
constexpr int CONNECTION_ICON_SIZE = 14;
constexpr int PARTS_SPACING = 4;

} // namespace

// The icons are tinted once here, so painting a row only has to draw them.
DownloadRowDelegate::DownloadRowDelegate(std::function<DownloadCellView*(const QModelIndex&)> cellFor,
                                         std::function<double(const QModelIndex&)> opacityFor, QObject* parent)
    : QStyledItemDelegate(parent), m_cellFor(std::move(cellFor)), m_opacityFor(std::move(opacityFor)),
      m_pauseIcon(Icons::tinted("PauseDownload", Theme::systemOrange())),
      m_playIcon(Icons::tinted("PlayDownload", Theme::systemOrange())),
      m_connectionIcon(Icons::tinted("bolt.horizontal", SECONDARY_TEXT)) {}

// Starts from the view's font, so the family carries over. layout(), shownFileName() and paint()
// must all use this font, or the elided name would not fit its rectangle.
QFont DownloadRowDelegate::nameFont(const QFont& base) {
    QFont font = base;
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

QFont DownloadRowDelegate::detailFont(const QFont& base) {
    QFont font = base;
    font.setPointSize(10);
    return font;
}

// The height does not follow the fonts; the screen divides scroll positions by the same
// ROW_HEIGHT, so the two must stay equal.
QSize DownloadRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {0, DownloadCellView::ROW_HEIGHT};
}

DownloadRowDelegate::Layout DownloadRowDelegate::layout(const QStyleOptionViewItem& option,
                                                        const QRect& rowRect) const {
    const QFontMetrics nameMetrics(nameFont(option.font));
    const QFontMetrics detailMetrics(detailFont(option.font));
    Layout parts;
    // QRect::right() is the last pixel inside, hence the + 1. A row 400 wide starting at 0 has
    // right() 399, so the button covers 348 to 387 and leaves 12 pixels free; in a height of 83 it
    // starts 21 down.
    parts.button = QRect(rowRect.right() - RIGHT_MARGIN - BUTTON_SIZE + 1,
                         rowRect.top() + (rowRect.height() - BUTTON_SIZE) / 2, BUTTON_SIZE, BUTTON_SIZE);
    const int left = rowRect.left() + LEFT_MARGIN;
    // In that row the texts are 348 - 10 - 16 = 322 wide. A very narrow row would give zero or
    // less, so at least 1 is kept.
    const int width = std::max(1, parts.button.left() - SPACING - left);
    // The three lines are centred as one block: with fonts 20 and 16 high it is 20 + 6 + 16 + 6 +
    // 4 = 52, which puts the name 15 pixels below the top of an 83 pixel row.
    const int block = nameMetrics.height() + LINE_SPACING + detailMetrics.height() + LINE_SPACING + BAR_HEIGHT;
    const int top = rowRect.top() + (rowRect.height() - block) / 2;
    parts.fileName = QRect(left, top, width, nameMetrics.height());
    parts.detail = QRect(left, parts.fileName.bottom() + 1 + LINE_SPACING, width, detailMetrics.height());
    // Both share one line; paint() draws the parts from the right and shortens its own copy of the
    // detail rectangle to end before them.
    parts.parts = parts.detail;
    parts.bar = QRect(left, parts.detail.bottom() + 1 + LINE_SPACING, width, BAR_HEIGHT);
    return parts;
}

QString DownloadRowDelegate::shownFileName(const QStyleOptionViewItem& option, const QString& name, int width) const {
    return QFontMetrics(nameFont(option.font)).elidedText(name, Qt::ElideMiddle, width);
}

bool DownloadRowDelegate::hitsButton(const QStyleOptionViewItem& option, const QModelIndex& index, const QRect& rowRect,
                                     const QPoint& point) const {
    // A cell in state none paints no button, so the empty place must not take clicks.
    const DownloadCellView* cell = m_cellFor(index);
    return cell && cell->buttonState() != DownloadCellView::ButtonState::none &&
           layout(option, rowRect).button.contains(point);
}

void DownloadRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    // Set before the selection is filled, so the highlight fades in with its row. The saved
    // painter state must be restored on every way out, or the opacity would carry over to what is
    // painted next.
    painter->setOpacity(m_opacityFor(index));
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.color(QPalette::Active, QPalette::Highlight));
    }
    DownloadCellView* cell = m_cellFor(index);
    if (!cell) {
        painter->restore();
        return;
    }
    const DownloadRowState& state = cell->state();
    const Layout parts = layout(option, option.rect);
    const QColor primary = option.palette.color(QPalette::Text);

    painter->setFont(nameFont(option.font));
    painter->setPen(primary);
    painter->drawText(parts.fileName, Qt::AlignLeft | Qt::AlignVCenter,
                      shownFileName(option, cell->fileName(), parts.fileName.width()));

    painter->setFont(detailFont(option.font));
    painter->setPen(SECONDARY_TEXT);
    QRect detail = parts.detail;
    // The active line wins when neither flag is set; with both set the line stays empty.
    if (!state.activeDetailsHidden) {
        // The parts, right-aligned: the connection icon, then the number.
        const QString count = QString::fromStdString(state.partsText);
        const int countWidth = painter->fontMetrics().horizontalAdvance(count);
        // With right() at 337 and a number 7 wide, the number covers 331 to 337, the icon 313 to
        // 326, and the progress text ends at 303.
        const QRect countRect(parts.parts.right() - countWidth + 1, parts.parts.top(), countWidth,
                              parts.parts.height());
        painter->drawText(countRect, Qt::AlignRight | Qt::AlignVCenter, count);
        const QRect iconRect(countRect.left() - PARTS_SPACING - CONNECTION_ICON_SIZE,
                             parts.parts.center().y() - CONNECTION_ICON_SIZE / 2, CONNECTION_ICON_SIZE,
                             CONNECTION_ICON_SIZE);
        m_connectionIcon.paint(painter, iconRect);
        detail.setRight(iconRect.left() - SPACING);
        painter->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(QString::fromStdString(state.progressText), Qt::ElideRight,
                                                            detail.width()));
    } else if (!state.statusLabelHidden) {
        painter->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(QString::fromStdString(state.statusText), Qt::ElideRight,
                                                            detail.width()));
    }

    if (!state.progressBarHidden) {
        cell->progressBar().paint(*painter, parts.bar);
    }

    if (state.buttonState != DownloadCellView::ButtonState::none) {
        const QIcon& icon = state.buttonState == DownloadCellView::ButtonState::pause ? m_pauseIcon : m_playIcon;
        // center() rounds down on an even size: for a button from 348 to 387 it gives 367, and the
        // + 1 starts the icon at 353, leaving 5 pixels on either side.
        const QRect iconRect(parts.button.center().x() - BUTTON_ICON_SIZE / 2 + 1,
                             parts.button.center().y() - BUTTON_ICON_SIZE / 2 + 1, BUTTON_ICON_SIZE, BUTTON_ICON_SIZE);
        if ((option.state & QStyle::State_MouseOver) && option.widget) {
            // The option only tells that the mouse is over the row, so the cursor is looked up to
            // see whether it is over the button itself.
            const QPoint mouse = option.widget->mapFromGlobal(QCursor::pos());
            if (parts.button.contains(mouse)) {
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor(255, 255, 255, 24));
                painter->drawRoundedRect(parts.button, 6, 6);
            }
        }
        icon.paint(painter, iconRect);
        if (option.state & QStyle::State_HasFocus) {
            // The keyboard reaches the button of the current row (Space): show where it is.
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(Theme::systemOrange(), 1.5));
            // Pulled in by 1 pixel, since half of the 1.5 wide pen falls outside the rectangle it
            // draws.
            painter->drawRoundedRect(QRectF(parts.button).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
    painter->restore();
}

bool DownloadRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const DownloadCellView* cell = m_cellFor(index);
    const QRect nameRect = layout(option, option.rect).fileName;
    // A name that comes back unchanged from eliding fits and needs no tip; a tip still up from
    // another row is then taken away.
    if (cell && shownFileName(option, cell->fileName(), nameRect.width()) != cell->fileName()) {
        QToolTip::showText(event->globalPos(), cell->fileName(), view->viewport(), option.rect);
    } else {
        QToolTip::hideText();
    }
    return true;
}

} // namespace vorn::shell
