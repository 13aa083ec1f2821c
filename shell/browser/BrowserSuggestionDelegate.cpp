/*
 * Paints the suggestion list's two kinds of row, section headers and suggestions, and gives each
 * its fixed height. The model's header role picks the kind in both `paint` and `sizeHint`, so the
 * two must agree. A suggestion shows an icon and a title, with a smaller second line when the
 * model supplies a detail.
 */
#include "shell/browser/BrowserSuggestionDelegate.h"

#include "shell/app/Icons.h"
#include "shell/browser/BrowserSuggestionsListModel.h"

#include <QApplication>
#include <QPainter>

namespace vorn::shell {
namespace {

constexpr int HEADER_HEIGHT = 28;
constexpr int ITEM_HEIGHT = 44;
constexpr int ICON_SIZE = 18;
constexpr int MARGIN = 12;

} // namespace

void BrowserSuggestionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The view uses one painter for many rows, so font and pen must be put back on both ways out,
    // the early return for headers included.
    painter->save();
    const QPalette& palette = option.palette;
    // Only the content is inset; the highlight below fills the whole of `option.rect`.
    const QRect rect = option.rect.adjusted(MARGIN, 0, -MARGIN, 0);
    if (index.data(BrowserSuggestionsListModel::isHeaderRole).toBool()) {
        QFont font = option.font;
        // The header font is scaled from the view's own, so 10 points become 8.5.
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setCapitalization(QFont::AllUppercase);
        painter->setFont(font);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(rect.adjusted(0, 0, 0, -4), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected) {
        painter->fillRect(option.rect, palette.color(QPalette::Highlight));
    }
    const QString iconName = index.data(BrowserSuggestionsListModel::iconNameRole).toString();
    const QIcon icon = Icons::named(iconName.toStdString());
    // Centres the icon vertically: in a row from 0 to 43 the centre is 21, so the icon starts at
    // 12 and covers 18 pixels.
    const QRect iconRect(rect.left(), rect.center().y() - ICON_SIZE / 2, ICON_SIZE, ICON_SIZE);
    icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);

    // Text starts 30 pixels in from the icon's left edge, the icon's 18 plus a gap of 12, and
    // keeps 4 pixels free above and below.
    const QRect textRect = rect.adjusted(ICON_SIZE + MARGIN, 4, 0, -4);
    const QString detail = index.data(BrowserSuggestionsListModel::detailRole).toString();
    const QColor textColour = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QFontMetrics metrics(option.font);
    painter->setFont(option.font);
    painter->setPen(textColour);
    // The title is measured with the same font it is drawn in; otherwise the cut would not fit the
    // width.
    const QString title = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    if (detail.isEmpty()) {
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    } else {
        // With a detail the 36 pixels of text height are split into two lines of 18; without one
        // the title is centred over all of them.
        const QRect top(textRect.left(), textRect.top(), textRect.width(), textRect.height() / 2);
        const QRect bottom(textRect.left(), top.bottom(), textRect.width(), textRect.height() - top.height());
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        painter->setFont(small);
        // On a highlighted row the detail takes the title's colour, since the placeholder colour
        // is meant for the normal background.
        painter->setPen(selected ? textColour : palette.color(QPalette::PlaceholderText));
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(small).elidedText(detail, Qt::ElideMiddle, bottom.width()));
    }
    painter->restore();
}

QSize BrowserSuggestionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool header = index.data(BrowserSuggestionsListModel::isHeaderRole).toBool();
    // The width is simply the one the view offers, as long titles are shortened in `paint` instead
    // of widening the row.
    return {option.rect.width(), header ? HEADER_HEIGHT : ITEM_HEIGHT};
}

} // namespace vorn::shell
