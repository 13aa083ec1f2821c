/*
 * Asks for a rating in two separate steps: one class builds the card and passes the caller's
 * callbacks on to its buttons, the other opens the rating page.
 */
#include "shell/app/ReviewCards.h"

#include "core/foundation/Localized.h"
#include "shell/app/AlertCard.h"
#include "shell/app/Theme.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QLabel>

namespace vorn::shell {
namespace {

constexpr int CARD_WIDTH = 470;

} // namespace

void BrowserReviewRequester::requestReview() {
    QDesktopServices::openUrl(m_page);
}

void AlertCardReviewPresenter::present(Card card) {
    // The window is asked for at each call, as it may not exist yet or any more. Without one the
    // card is dropped and none of its callbacks run.
    QWidget* window = m_window ? m_window() : nullptr;
    if (!window) {
        return;
    }
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 4);
    auto* title = new QLabel(QString::fromStdString(Localized::reviewTitle()));
    QFont bold = title->font();
    bold.setBold(true);
    // The title is scaled from the label's own font, so it follows the user's font size: 10 points
    // become 12.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    auto* message = new QLabel(QString::fromStdString(Localized::reviewMessage()));
    message->setWordWrap(true);
    for (auto* label : {title, message}) {
        // Plain text keeps Qt from reading markup into a translated string.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    // The button titles come with the card, while the title and sentence above are looked up here.
    // The handlers are moved out, which the by-value parameter allows.
    auto* alertCard = new AlertCard(content,
                                    {{.title = QString::fromStdString(card.rateTitle),
                                      .handler = std::move(card.onRate),
                                      .color = Theme::systemBlue()},
                                     {.title = QString::fromStdString(card.notNowTitle),
                                      .handler = std::move(card.onNotNow),
                                      .color = Theme::systemBlue()}},
                                    CARD_WIDTH, window);
    alertCard->setCornerRadius(30);
    alertCard->setDismissHandler(std::move(card.onDismiss));
    alertCard->open();
}

} // namespace vorn::shell
