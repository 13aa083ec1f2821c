/*
 * Counts the live holds in one shared state and drives the installed overlay from that count. Each
 * hold adds one when made and takes one off when it ends; the hold that brings the count to zero
 * dismisses the overlay. The overlay is called after the mutex is released, so it may itself call
 * `current()`.
 */
#include "core/services/ProgressOverlay.h"

#include <mutex>

namespace vorn {
namespace {

struct OverlayState {
    std::mutex mutex;
    std::shared_ptr<ProgressOverlay> overlay;
    int holds = 0;
};

OverlayState& state() {
    static auto* shared = new OverlayState();
    return *shared;
}

} // namespace

std::shared_ptr<ProgressOverlay> ProgressOverlay::current() {
    std::lock_guard lock(state().mutex);
    return state().overlay;
}

void ProgressOverlay::install(std::shared_ptr<ProgressOverlay> overlay) {
    std::lock_guard lock(state().mutex);
    state().overlay = std::move(overlay);
}

ProgressOverlayHold::ProgressOverlayHold(std::string status) {
    std::shared_ptr<ProgressOverlay> overlay;
    {
        std::lock_guard lock(state().mutex);
        // Counted even with no overlay installed, so that `end` stays balanced.
        ++state().holds;
        overlay = state().overlay;
    }
    if (overlay) {
        overlay->show(status);
    }
}

ProgressOverlayHold::~ProgressOverlayHold() {
    end();
}

void ProgressOverlayHold::setStatus(const std::string& status) {
    // A status set after the end would show the overlay again with no share left to dismiss it.
    if (!m_active) {
        return;
    }
    if (auto overlay = ProgressOverlay::current()) {
        overlay->show(status);
    }
}

void ProgressOverlayHold::end() {
    if (!m_active) {
        return;
    }
    // Cleared before the count drops, so an explicit `end` followed by the destructor takes off
    // one share, not two.
    m_active = false;
    std::shared_ptr<ProgressOverlay> overlay;
    {
        std::lock_guard lock(state().mutex);
        // With two holds, the first end leaves 1 and the overlay stays; the second reaches 0.
        if (--state().holds == 0) {
            overlay = state().overlay;
        }
    }
    if (overlay) {
        overlay->dismiss();
    }
}

} // namespace vorn
