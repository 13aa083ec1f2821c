#pragma once

#include "core/browser/PopupBanner.h"

#include <QLabel>

class QGraphicsOpacityEffect;
class QSequentialAnimationGroup;

namespace vorn::shell {

/// The "popup blocked" banner over the page: it fades in, stays a second and fades out;
/// a popup blocked while it shows changes nothing. GUI thread.
class PopupBannerView final : public QLabel {
    Q_OBJECT

public:
    explicit PopupBannerView(QWidget* parent = nullptr);

    /// A popup was blocked.
    void showBanner();
    [[nodiscard]] bool isShowing() const { return m_banner.isShowing(); }

private:
    PopupBanner m_banner;
    QGraphicsOpacityEffect* m_opacity;
    QSequentialAnimationGroup* m_animation;
};

} // namespace vorn::shell
