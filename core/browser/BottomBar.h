#pragma once

#include <chrono>
#include <optional>

namespace vorn {

/// Where the bottom bar goes: its offset below its place (0 shown … −44 hidden), at once
/// or animated over `BottomBar::ANIMATION`.
struct BottomBarMove {
    double offset = 0;
    bool animated = false;

    bool operator==(const BottomBarMove&) const = default;
};

/// The browser's bottom bar that slides out of the screen as the page is dragged towards
/// its end and comes back when it is dragged towards its top. One state for the screen,
/// fed with the scroll offsets of whichever tab is shown. Reaching the hidden end during
/// a drag locks the bar hidden until something shows it. Main queue.
class BottomBar {
public:
    static constexpr double VISIBLE = 0;
    static constexpr double HIDDEN = -44;
    static constexpr std::chrono::milliseconds ANIMATION{180};

    [[nodiscard]] double offset() const { return m_offset; }
    [[nodiscard]] bool isLocked() const { return m_locked; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }

    /// A scroll event: `yOffset` is the page's vertical offset now. While dragging and not
    /// locked, the bar follows the page point for point.
    std::optional<BottomBarMove> scrolled(double yOffset);
    void dragBegan();
    /// The drag ended: the bar snaps to the end the last move pointed at.
    std::optional<BottomBarMove> dragEnded();
    /// The page keeps moving by momentum: a locked bar comes back when the last move was
    /// towards the top.
    std::optional<BottomBarMove> decelerationBegan();
    /// Brings the bar back (a URL change, editing the address) and unlocks it.
    std::optional<BottomBarMove> show();
    /// A click on the page: shows the bar only when the page cannot scroll (its content no
    /// taller than the view).
    std::optional<BottomBarMove> tapped(double contentHeight, double viewHeight);

private:
    std::optional<BottomBarMove> animateTo(double offset);

    double m_offset = VISIBLE;
    bool m_locked = false;
    bool m_dragging = false;
    std::optional<double> m_lastDiffY;
    std::optional<double> m_lastYOffset;
};

} // namespace vorn
