/*
 * Compares each reading of the source with the one before and posts the route change between them,
 * if there is one.
 */
#include "core/player/SinkPortRouteWatcher.h"

#include "core/player/RouteChangeCenter.h"

namespace vorn {

SinkPortRouteWatcher::SinkPortRouteWatcher(RouteChangeCenter& center, std::unique_ptr<SinkPortSource> source)
    : m_center(center), m_source(std::move(source)) {
    m_source->start([this](const std::optional<SinkPortState>& state) { received(state); });
}

SinkPortRouteWatcher::~SinkPortRouteWatcher() {
    m_source.reset();
}

void SinkPortRouteWatcher::received(const std::optional<SinkPortState>& state) {
    std::optional<RouteChange> change;
    {
        const std::lock_guard lock(m_mutex);
        if (m_last && state) {
            change = routeChangeBetween(*m_last, *state);
        }
        // Stored even when it is none, so the next reading has nothing to compare with.
        m_last = state;
    }
    // Posted without the lock, as observers run inside post().
    if (change) {
        m_center.post(*change);
    }
}

} // namespace vorn
