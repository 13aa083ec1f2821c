/*
 * Turns a tab into a TabCard and draws such cards from the model's roles. configure reads the
 * image files once through readImage, so paint works on decoded images and touches no card files.
 * paint and editorEvent both take the close button's place from closeButtonRect, which keeps the
 * drawn button and its hit area the same. Clicks leave as signals that carry the tab id; nothing
 * is opened or closed here.
 */
#include "shell/browser/TabCellView.h"

#include "core/browser/TabGrid.h"
#include "shell/app/Icons.h"
#include "shell/app/Theme.h"
#include "shell/browser/WebView.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vorn::shell {
namespace {

constexpr qreal CARD_RADIUS = 12;
constexpr qreal CONTROL_RADIUS = 8;
constexpr qreal FAVICON_RADIUS = 3;
constexpr int FAVICON_SIZE = 18;
constexpr int CLOSE_SIZE = 26;
constexpr int PADDING = 8;
constexpr qreal SELECTION_WIDTH = 3;

const QColor CARD_COLOUR(0x2c, 0x2c, 0x2e);
const QColor CONTROL_COLOUR(0x3a, 0x3a, 0x3c);

std::optional<std::string> urlText(const QUrl& url) {
    return url.isEmpty() ? std::nullopt : std::optional<std::string>(url.toString().toStdString());
}

// Scales `image` to fill `target` and paints it; what overflows is cut off on the right and
// at the bottom, so the page's top left corner (its logo, title and start of text) shows.
void paintFilled(QPainter& painter, const QImage& image, const QRectF& target) {
    // The larger ratio fills both sides. A 1000×500 image in a 200×150 target gives max(0.2, 0.3)
    // = 0.3, so the source is about 667×500 and the right third is cut off. The image must not be
    // null, or this divides by zero.
    const qreal scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QRectF source(0, 0, target.width() / scale, target.height() / scale);
    painter.drawImage(target, image, source);
}

bool endsWithJpegEnd(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    // The size test comes before the seek, which would otherwise get a negative offset for a file
    // of under two bytes.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2 || !file.seek(file.size() - 2)) {
        return false;
    }
    return file.read(2) == QByteArrayLiteral("\xFF\xD9");
}

} // namespace

TabCard TabCellView::configure(const std::string& id, const WebView* tab) {
    TabCard card;
    card.id = id;
    // The id must survive even without a tab, since the model finds its rows by it.
    if (!tab) {
        return card;
    }
    const auto& lastVisited = tab->lastVisitedUrl().value();
    const std::string site =
        TabGrid::siteText(tab->pageTitle(), urlText(tab->url()),
                          lastVisited ? std::optional<std::string>(lastVisited->text) : std::nullopt);
    card.site = QString::fromStdString(site);
    card.thumbnail = readImage(tab->thumbnailFileUrl());
    card.favicon = readImage(tab->faviconFileUrl());
    return card;
}

QImage TabCellView::readImage(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    // The file's bytes decide the format, not its name, so a wrong extension does no harm.
    reader.setDecideFormatFromContent(true);
    // Asks for the size before the pixels are decoded, so an oversized image costs little memory.
    // A missing or unknown file gives an invalid size and ends in the null image below.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > MAX_IMAGE_SIDE || size.height() > MAX_IMAGE_SIDE) {
        return {};
    }
    // A cut JPEG still decodes, grey below the cut; a whole one ends with its end marker.
    if (reader.format() == "jpeg" && !endsWithJpegEnd(file)) {
        return {};
    }
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    return image;
}

QRect TabCellView::closeButtonRect(const QRect& card) {
    // For a card 200 wide at the origin, right() is 199, so the button starts at 199 − 4 − 26 + 1
    // = 170 and ends at 195, four pixels from the edge; (34 − 26) / 2 puts it four below the top
    // as well.
    return {card.right() - PADDING / 2 - CLOSE_SIZE + 1, card.top() + (CONTROL_HEIGHT - CLOSE_SIZE) / 2, CLOSE_SIZE,
            CLOSE_SIZE};
}

void TabCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel inwards keeps the antialiased edge within the item's own rectangle.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPalette& palette = option.palette;

    QPainterPath outline;
    outline.addRoundedRect(card, CARD_RADIUS, CARD_RADIUS);
    painter->fillPath(outline, CARD_COLOUR);

    // The snapshot fills the card under its title bar.
    const QImage thumbnail = index.data(TabGridListModel::thumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
        painter->save();
        // The clip gives the snapshot the card's rounded lower corners; the inner save and restore
        // keep it from cutting what is drawn next.
        painter->setClipPath(outline);
        paintFilled(*painter, thumbnail, card.adjusted(0, CONTROL_HEIGHT, 0, 0));
        painter->restore();
    }

    // The title bar: site icon, site text, close button.
    const QRectF control(card.left() + 2, card.top() + 2, card.width() - 4, CONTROL_HEIGHT - 4);
    QPainterPath controlPath;
    controlPath.addRoundedRect(control, CONTROL_RADIUS, CONTROL_RADIUS);
    painter->fillPath(controlPath, CONTROL_COLOUR);

    const QRect closeRect = closeButtonRect(option.rect);
    // Text starts here, or after the icon when there is one. On a 200 wide card at the origin that
    // is 10 or 10 + 18 + 8 = 36, which leaves 158 or 132 pixels before the close button.
    int textLeft = option.rect.left() + PADDING + 2;
    const QImage favicon = index.data(TabGridListModel::faviconRole).value<QImage>();
    if (!favicon.isNull()) {
        const QRectF iconRect(textLeft, option.rect.top() + (CONTROL_HEIGHT - FAVICON_SIZE) / 2.0, FAVICON_SIZE,
                              FAVICON_SIZE);
        QPainterPath iconPath;
        iconPath.addRoundedRect(iconRect, FAVICON_RADIUS, FAVICON_RADIUS);
        painter->save();
        painter->setClipPath(iconPath);
        painter->drawImage(iconRect, favicon);
        painter->restore();
        textLeft += FAVICON_SIZE + PADDING;
    }
    const QRect textRect(textLeft, option.rect.top(), closeRect.left() - textLeft - 2, CONTROL_HEIGHT);
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::Text));
    const QString site = index.data(Qt::DisplayRole).toString();
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(site.simplified(), Qt::ElideRight, std::max(0, textRect.width())));
    // The cross is 14 pixels wide in a 26 pixel button, so the hit area is larger than the
    // drawing.
    Icons::named("xmark").paint(painter, closeRect.adjusted(6, 6, -6, -6));

    if (index.data(TabGridListModel::selectedRole).toBool()) {
        // A pen paints half its width on either side of the line; moving in by 1.5 keeps the whole
        // 3 pixel frame inside the card.
        const qreal inset = SELECTION_WIDTH / 2;
        painter->setPen(QPen(Theme::systemOrange(), SELECTION_WIDTH));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), CARD_RADIUS, CARD_RADIUS);
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        // The keyboard's card: a thin light frame inside the selection's place.
        const qreal inset = SELECTION_WIDTH + 2;
        painter->setPen(QPen(palette.color(QPalette::Text), 1.5, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), CARD_RADIUS - inset / 2,
                                 CARD_RADIUS - inset / 2);
    }
    painter->restore();
}

QSize TabCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The list lays out within its viewport's last pixel column: one pixel less keeps
    // three cards on a row.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    // The viewport's width leaves out the scroll bar. Without a scroll area to ask, the option's
    // own rectangle serves.
    const int width = (view ? view->viewport()->width() : option.rect.width()) - 1;
    const auto size = TabGrid::cardSize(width);
    // Rounds down, so that the cards of a row never add up to more than the computed width, and
    // keeps at least one pixel on a side for a tiny window.
    return {std::max(1, static_cast<int>(std::floor(size.width))),
            std::max(1, static_cast<int>(std::floor(size.height)))};
}

bool TabCellView::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
    // Acts on the release, not the press, because a press may still turn into a drag. Other events
    // return false and stay with the view.
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QString id = index.data(TabGridListModel::idRole).toString();
    // option.rect is the rectangle paint used, in the same viewport coordinates as the mouse
    // position.
    if (closeButtonRect(option.rect).contains(mouse->position().toPoint())) {
        emit closeRequested(id);
    } else {
        emit openRequested(id);
    }
    return true;
}

} // namespace vorn::shell
