/*
 * Starts the banner unless one is showing; `finished()` allows the next.
 */
#include "core/browser/PopupBanner.h"

namespace vorn {

bool PopupBanner::request() {
    if (m_showing) {
        return false;
    }
    m_showing = true;
    return true;
}

} // namespace vorn
