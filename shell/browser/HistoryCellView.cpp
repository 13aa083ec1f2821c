/*
 * Draws and sizes the rows of a page list, reading what it needs from the model's roles. A row
 * flagged as a header gets one bold line on its own background; a record gets its title above its
 * URL, with selection, hover and focus shown around them. Texts pass through oneLine() before they
 * are measured, then are elided to the row's width.
 */
#include "shell/browser/HistoryCellView.h"

#include "shell/browser/PageListModel.h"

#include <QPainter>

namespace vorn::shell {
namespace {

constexpr int MARGIN = 14;
// Only what fits is painted; a 10 kB title is cut before it is measured.
constexpr qsizetype LONGEST_PAINTED = 2000;

} // namespace

// Works on its own copy and cuts first, so the loop sees at most 2000 UTF-16 units. Each control
// character or separator becomes one space: a tab gives one space, and a carriage return with line
// feed gives two.
QString HistoryCellView::oneLine(QString text) {
    if (text.size() > LONGEST_PAINTED) {
        text.truncate(LONGEST_PAINTED);
    }
    for (QChar& character : text) {
        if (character.category() == QChar::Other_Control || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator) {
            character = QLatin1Char(' ');
        }
    }
    return text;
}

void HistoryCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QPalette& palette = option.palette;
    // Only the text is inset; backgrounds and the focus frame use the full option.rect.
    const QRect text = option.rect.adjusted(MARGIN, 0, -MARGIN, 0);
    if (index.data(PageListModel::isHeaderRole).toBool()) {
        // A header is never chosen, so the view hands it the disabled colours; it is
        // painted in the normal ones all the same.
        painter->fillRect(option.rect, palette.color(QPalette::Normal, QPalette::AlternateBase));
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(palette.color(QPalette::Normal, QPalette::Text));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(bold).elidedText(oneLine(index.data(Qt::DisplayRole).toString()), Qt::ElideRight,
                                                        text.width()));
        // This early exit needs its own restore() to match the save() above.
        painter->restore();
        return;
    }

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Selection takes precedence over hover, so a selected row keeps its colour under the mouse.
    if (selected) {
        painter->fillRect(option.rect, palette.color(QPalette::Highlight));
    } else if (option.state.testFlag(QStyle::State_MouseOver)) {
        painter->fillRect(option.rect, palette.color(QPalette::Button));
    }
    const QColor textColour = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect lines = text.adjusted(0, 6, 0, -6);
    const QRect top(lines.left(), lines.top(), lines.width(), lines.height() / 2);
    // The lower part takes what the halving leaves over: 41 pixels split into 20 and 21.
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    const QRect bottom(lines.left(), top.bottom() + 1, lines.width(), lines.height() - top.height());

    const QString title = oneLine(index.data(Qt::DisplayRole).toString());
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    // A record without a title shows its URL alone, in the middle of the row.
    const QRect urlRect = title.isEmpty() ? lines : bottom;
    if (!title.isEmpty()) {
        painter->setFont(option.font);
        painter->setPen(textColour);
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(option.font).elidedText(title, Qt::ElideRight, top.width()));
    }
    painter->setFont(small);
    // The URL is normally dimmer than the title, but on a selected row it takes the highlight's
    // text colour to stay readable.
    painter->setPen(selected ? textColour : palette.color(QPalette::PlaceholderText));
    // Elided in the middle, so that the start with the host and the end of the path both remain
    // visible.
    painter->drawText(urlRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(small).elidedText(oneLine(index.data(PageListModel::urlRole).toString()),
                                                     Qt::ElideMiddle, urlRect.width()));

    // Where the keys are: a thin frame around the current row of the focused list.
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight).lighter(140), 1));
        painter->setBrush(Qt::NoBrush);
        // A one pixel outline covers one pixel more than the rectangle's width and height, so
        // without the -1 it would spill into the neighbouring row.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// The height depends on the header flag alone, never on the text or font, so long titles cannot
// stretch a row.
QSize HistoryCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool header = index.data(PageListModel::isHeaderRole).toBool();
    return {option.rect.width(), header ? HEADER_HEIGHT : ROW_HEIGHT};
}

} // namespace vorn::shell
