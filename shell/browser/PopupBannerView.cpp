/*
 * Shows a label over its parent by running one animation group on an opacity effect: fade in,
 * pause, fade out. m_banner decides whether a request starts a run, and the group's finished
 * signal hands the state back to it and hides the label.
 */
#include "shell/browser/PopupBannerView.h"

#include "core/foundation/Localized.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace vorn::shell {

PopupBannerView::PopupBannerView(QWidget* parent)
    : QLabel(QString::fromStdString(Localized::popupBlocked()), parent), m_opacity(new QGraphicsOpacityEffect(this)),
      m_animation(new QSequentialAnimationGroup(this)) {
    setObjectName(QStringLiteral("popupBlockedBanner"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setMargin(10);
    setAutoFillBackground(true);
    // Clicks pass through to what lies below the banner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    setVisible(false);

    auto* fadeIn = new QPropertyAnimation(m_opacity, "opacity");
    fadeIn->setDuration(static_cast<int>(PopupBanner::FADE_IN.count()));
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    auto* fadeOut = new QPropertyAnimation(m_opacity, "opacity");
    fadeOut->setDuration(static_cast<int>(PopupBanner::FADE_OUT.count()));
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    m_animation->addAnimation(fadeIn);
    m_animation->addPause(static_cast<int>(PopupBanner::SHOWN.count()));
    m_animation->addAnimation(fadeOut);
    connect(m_animation, &QSequentialAnimationGroup::finished, this, [this] {
        // Must be reported at the end of each run, for m_banner holds the showing state.
        m_banner.finished();
        setVisible(false);
    });
}

void PopupBannerView::showBanner() {
    if (!m_banner.request()) {
        return;
    }
    // Sizes first, since the position uses width and height: a 200×40 banner in an 800×600 parent
    // goes to x 299, y 535.
    adjustSize();
    if (parentWidget()) {
        const QRect area = parentWidget()->rect();
        move(area.center().x() - width() / 2, area.bottom() - height() - 24);
    }
    setVisible(true);
    raise();
    m_animation->start();
}

} // namespace vorn::shell
