/*
 * Lays out the bottom bar's buttons and slides the bar by shrinking this widget rather than moving
 * it. `moveTo` either sets the offset directly or lets the animation write it through the `offset`
 * property, so both paths end in `setOffset`. The inner bar keeps its full height throughout and
 * is clipped by the shrinking outer widget.
 */
#include "shell/browser/BrowserBottomBar.h"

#include "shell/app/Icons.h"
#include "shell/app/Theme.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace vorn::shell {
namespace {

QToolButton* makeButton(QWidget* parent, const char* objectName, std::string_view icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(Icons::tinted(icon, Theme::systemOrange()));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    // Tab reaches the button, but a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

BrowserBottomBar::BrowserBottomBar(QWidget* parent)
    : QWidget(parent), m_bar(new QWidget(this)), m_back(makeButton(m_bar, "backButton", "chevron.left")),
      m_forward(makeButton(m_bar, "forwardButton", "chevron.right")),
      m_share(makeButton(m_bar, "shareButton", "square.and.arrow.up")), m_tabs(makeButton(m_bar, "tabsButton", "Tabs")),
      m_bookmarks(makeButton(m_bar, "bookmarksButton", "bookmark")),
      m_animation(new QPropertyAnimation(this, "offset", this)) {
    setFixedHeight(HEIGHT);
    m_bar->setAutoFillBackground(true);
    m_tabs->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont font = m_tabs->font();
    font.setPixelSize(13);
    m_tabs->setFont(font);
    QPalette palette = m_tabs->palette();
    // The icon is already tinted, but the count beside it is drawn in the palette's text colour
    // and needs the same orange.
    palette.setColor(QPalette::ButtonText, Theme::systemOrange());
    m_tabs->setPalette(palette);

    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(12, 0, 12, 0);
    // A stretch before each button and one after the last spread the five buttons evenly over six
    // equal gaps.
    for (QToolButton* button : {m_back, m_forward, m_share, m_tabs, m_bookmarks}) {
        row->addStretch(1);
        row->addWidget(button);
    }
    row->addStretch(1);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
}

void BrowserBottomBar::setOffset(double offset) {
    // The clamp holds for animated steps too, whatever end value was asked for. An offset of -10.5
    // is cut to -10 and gives a height of 34; -44 gives 0.
    m_offset = std::clamp(offset, -static_cast<double>(HEIGHT), 0.0);
    setFixedHeight(HEIGHT + static_cast<int>(m_offset));
}

void BrowserBottomBar::moveTo(double offset, int durationMs) {
    // A slide still running would keep writing its own offsets over the new one, so it is stopped
    // even for an immediate move.
    m_animation->stop();
    if (durationMs <= 0) {
        setOffset(offset);
        return;
    }
    m_animation->setDuration(durationMs);
    // Starting from the present offset lets a slide that was interrupted halfway turn round
    // without a jump.
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(offset);
    m_animation->start();
}

void BrowserBottomBar::setTabCount(const QString& count) {
    m_tabs->setText(QStringLiteral(" ") + count);
}

void BrowserBottomBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar keeps its height and is cut off at the window's bottom as it slides.
    m_bar->setGeometry(0, 0, event->size().width(), HEIGHT);
}

} // namespace vorn::shell
