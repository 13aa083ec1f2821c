/*
 * Turns page scroll offsets into moves of the bottom bar, handed back for the caller to carry out,
 * or none when the bar stays put. During a drag the bar follows each scroll event; the end of the
 * drag and the start of momentum snap it, judging by the sign of the last scroll difference. The
 * lock stops a hidden bar from following until momentum towards the top or a call to show it
 * clears the lock.
 */
#include "core/browser/BottomBar.h"

#include <algorithm>

namespace vorn {

std::optional<BottomBarMove> BottomBar::scrolled(double yOffset) {
    std::optional<BottomBarMove> move;
    if (m_lastYOffset) {
        // Scrolling from 100 to 130 gives -30, so a bar at 0 goes to -30; another 30 would give
        // -60, which is clamped to -44 and locks the bar.
        const double diff = *m_lastYOffset - yOffset;
        m_lastDiffY = diff;
        if (!m_locked && m_dragging) {
            const double offset = std::clamp(m_offset + diff, HIDDEN, VISIBLE);
            if (offset != m_offset) {
                m_offset = offset;
                move = BottomBarMove{.offset = offset, .animated = false};
            }
            if (offset == HIDDEN) {
                m_locked = true;
            }
        }
    }
    // Recorded outside drags and while locked too, so that the next drag measures from the page's
    // present offset and the bar does not jump.
    m_lastYOffset = yOffset;
    return move;
}

void BottomBar::dragBegan() {
    m_dragging = true;
}

std::optional<BottomBarMove> BottomBar::dragEnded() {
    m_dragging = false;
    if (m_locked || !m_lastDiffY) {
        return std::nullopt;
    }
    if (*m_lastDiffY > 0 && m_offset != VISIBLE) {
        m_locked = false;
        return animateTo(VISIBLE);
    }
    if (*m_lastDiffY < 0 && m_offset != HIDDEN) {
        m_locked = true;
        return animateTo(HIDDEN);
    }
    return std::nullopt;
}

std::optional<BottomBarMove> BottomBar::decelerationBegan() {
    if (!m_locked || !m_lastDiffY || *m_lastDiffY <= 0) {
        return std::nullopt;
    }
    m_locked = false;
    return animateTo(VISIBLE);
}

std::optional<BottomBarMove> BottomBar::show() {
    if (m_offset == VISIBLE) {
        return std::nullopt;
    }
    m_locked = false;
    return animateTo(VISIBLE);
}

std::optional<BottomBarMove> BottomBar::tapped(double contentHeight, double viewHeight) {
    if (contentHeight > viewHeight) {
        return std::nullopt;
    }
    return show();
}

std::optional<BottomBarMove> BottomBar::animateTo(double offset) {
    m_offset = offset;
    return BottomBarMove{.offset = offset, .animated = true};
}

} // namespace vorn
